#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Scale properties": an indicator's bus address (from the offered ones), name, refresh rate and
// whether its display is shown.
class CScalePropDlg : public QDialog
{
  Q_OBJECT

public:
  // addresses: the two-digit addresses to offer, ascending; nAddress the chosen one (none matches
  // for Add).
  CScalePropDlg(const QStringList& addresses, int nAddress, const QString& strName, quint32 nRefreshMs,
                bool bShowDisplay, QWidget* pParent = nullptr);

  // "01".."99" for 1..99.
  static QString FormatAddress(int nAddress);

  int GetAddress() const { return m_nAddress; }
  QString GetName() const { return m_strName; }
  // A rate the list does not hold stays as the record had it.
  quint32 GetRefreshMs() const { return m_nRefreshMs; }
  bool GetShowDisplay() const { return m_bShowDisplay; }

  void accept() override;

private:
  void UpdateOk();

  int m_nAddress;
  QString m_strName;
  quint32 m_nRefreshMs;
  bool m_bShowDisplay;
  QComboBox* m_pAddress;
  QLineEdit* m_pName;
  QListWidget* m_pRefresh;
  QCheckBox* m_pShowDisplay;
  QPushButton* m_pOk;
};
