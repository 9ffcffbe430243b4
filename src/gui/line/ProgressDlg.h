#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The small progress window of a long task: a line of text, a bar from 0 to 100 and Cancel,
// which reports the wish (Cancelled) and leaves closing to the task, which may still be finishing
// a step.
class CProgressDlg : public QDialog
{
  Q_OBJECT

public:
  explicit CProgressDlg(QWidget* pParent = nullptr);

  void SetTitle(const QString& strTitle) { setWindowTitle(strTitle); }
  void SetText(const QString& strText);
  void SetPos(int nPosition);

signals:
  void Cancelled();

protected:
  void reject() override;

private:
  QLabel* m_pText;
  QProgressBar* m_pBar;
  QPushButton* m_pCancel;
};
