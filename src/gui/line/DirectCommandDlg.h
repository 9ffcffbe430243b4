#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// "Send direct command": any text for one bus address or for none.
class CDirectCommandDlg : public QDialog
{
  Q_OBJECT

public:
  explicit CDirectCommandDlg(QWidget* pParent = nullptr);

  // nAddress -1 is "(no address)", else 0 to 99.
  void SetValues(const QString& strCommand, int nAddress);
  QString GetCommand() const;
  int GetAddress() const;

protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
  void showEvent(QShowEvent* pEvent) override;

private:
  QLineEdit* m_pEditCommand;
  QComboBox* m_pComboAddress;
  // Set from showing until the command box has its first focus.
  bool m_bOpening = false;
};
