#pragma once

#include <QDialog>
#include <QMap>

class CMeasSettings;
class QLineEdit;

// The publisher's settings, one field per setting with its help as the tool tip. OK takes every
// changed field through the measurement's own checks; a refused one is named, none is taken, and
// the dialog stays open with that field selected.
class CMqttPublisherDlg : public QDialog
{
  Q_OBJECT

public:
  // strName is shown only; settings is the measurement being edited.
  CMqttPublisherDlg(const QString& strName, CMeasSettings& settings, QWidget* pParent = nullptr);

  // A setting was changed by OK.
  bool IsChanged() const { return m_bChanged; }
  // The field of a setting, for tests.
  QLineEdit* Field(const QString& strKey) const { return m_fields.value(strKey); }

  void accept() override;

private:
  CMeasSettings& m_settings;
  QMap<QString, QLineEdit*> m_fields;
  bool m_bChanged = false;
};
