#pragma once

#include <QDialog>

class CDisplayOutput;
class QCheckBox;
class QLineEdit;

// "Display output properties": the window's title and auto clear.
class CDisplayOutputDlg : public QDialog
{
  Q_OBJECT

public:
  CDisplayOutputDlg(const CDisplayOutput& output, QWidget* pParent = nullptr);

  // The output's Configure: after OK the title (also the window's caption) and the flag; 0.
  static int Configure(CDisplayOutput& output, QWidget* pParent);

private:
  QLineEdit* m_pTitle;
  QCheckBox* m_pAutoClear;
};
