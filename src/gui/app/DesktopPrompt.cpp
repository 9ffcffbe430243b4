/*
 * Shows a prompt request, given as plain integers, in a modal QMessageBox and turns the pressed
 * button back into a PROMPT_ANSWER code. The call blocks in exec() until the box is closed, so the
 * caller goes on with the answer in hand.
 */
#include "gui/app/DesktopPrompt.h"

#include "gui/app/GuiStrings.h"

#include <QMessageBox>

int CDesktopPrompt::MessageBox(const QString& strText, int nIcon, int nButtons)
{
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (nIcon) {
  case PROMPT_ICON_STOP:
    icon = QMessageBox::Critical;
    break;
  case PROMPT_ICON_QUESTION:
    icon = QMessageBox::Question;
    break;
  case PROMPT_ICON_WARNING:
    icon = QMessageBox::Warning;
    break;
  case PROMPT_ICON_INFORMATION:
    icon = QMessageBox::Information;
    break;
  default:
    break;
  }
  // An nButtons value that matches none of the cases below keeps the single OK button.
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  if (nButtons == PROMPT_BUTTONS_OK_CANCEL)
    buttons = QMessageBox::Ok | QMessageBox::Cancel;
  else if (nButtons == PROMPT_BUTTONS_YES_NO)
    buttons = QMessageBox::Yes | QMessageBox::No;
  else if (nButtons == PROMPT_BUTTONS_YES_NO_CANCEL)
    buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;

  QMessageBox box(icon, GuiString(IDS_APP_TITLE), strText, buttons, m_pParent);
  // Above every window of the program, tool windows such as a display output's included, which
  // would otherwise hide a box the program waits on.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  switch (box.exec()) {
  case QMessageBox::Ok:
    return PROMPT_ANSWER_OK;
  case QMessageBox::Yes:
    return PROMPT_ANSWER_YES;
  case QMessageBox::No:
    return PROMPT_ANSWER_NO;
  // Cancel ends here. A Yes/No box has no Cancel to report, so it answers No instead.
  default:
    return nButtons == PROMPT_BUTTONS_YES_NO ? PROMPT_ANSWER_NO : PROMPT_ANSWER_CANCEL;
  }
}
