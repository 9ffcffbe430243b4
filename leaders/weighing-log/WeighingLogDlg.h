#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// The leader's settings: the output picked from the document's outputs, and the separator.
class CWeighingLogDlg : public QDialog
{
  Q_OBJECT

public:
  // strName is shown only; outputs are the document's output names, strOutput the current one (kept
  // in the list even when no output of that name exists any more).
  CWeighingLogDlg(const QString& strName, const QStringList& outputs, const QString& strOutput,
                  const QString& strSeparator, QWidget* pParent = nullptr);

  QString GetOutput() const;
  QString GetSeparator() const;

private:
  QComboBox* m_pOutput;
  QLineEdit* m_pSeparator;
};
