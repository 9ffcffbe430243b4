#pragma once

#include "core/doc/Prompt.h"

#include <QMessageBox>

class QWidget;

// The document's messages as modal message boxes over the main frame.
class CDesktopPrompt : public CPrompt
{
public:
  explicit CDesktopPrompt(QWidget* pParent) : m_pParent(pParent) {}

  int MessageBox(const QString& strText, int nIcon, int nButtons) override;

  // A modal message box over pParent that comes up above every window of the program, tool windows
  // such as a display output's included, which would otherwise hide a box the program waits on.
  // The button pressed.
  static QMessageBox::StandardButton Show(QWidget* pParent, QMessageBox::Icon icon, const QString& strTitle,
                                          const QString& strText,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Ok);

private:
  QWidget* m_pParent;
};
