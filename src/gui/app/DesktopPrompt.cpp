/*
 * Translates the document's icon and button codes into their Qt counterparts, blocks in a modal
 * box until the user answers, and translates the pressed button back into a prompt answer.
 */
#include "gui/app/DesktopPrompt.h"

#include "gui/app/GuiStrings.h"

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
  // OK alone stays for a button code that none of the tests below match.
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  if (nButtons == PROMPT_BUTTONS_OK_CANCEL)
    buttons = QMessageBox::Ok | QMessageBox::Cancel;
  else if (nButtons == PROMPT_BUTTONS_YES_NO)
    buttons = QMessageBox::Yes | QMessageBox::No;
  else if (nButtons == PROMPT_BUTTONS_YES_NO_CANCEL)
    buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;

  switch (Show(m_pParent, icon, GuiString(IDS_APP_TITLE), strText, buttons)) {
  case QMessageBox::Ok:
    return PROMPT_ANSWER_OK;
  case QMessageBox::Yes:
    return PROMPT_ANSWER_YES;
  case QMessageBox::No:
    return PROMPT_ANSWER_NO;
  default:
    // Cancel lands here; a yes/no question has no Cancel, so its fallback is No, an answer the
    // caller offered.
    return nButtons == PROMPT_BUTTONS_YES_NO ? PROMPT_ANSWER_NO : PROMPT_ANSWER_CANCEL;
  }
}

QMessageBox::StandardButton CDesktopPrompt::Show(QWidget* pParent, QMessageBox::Icon icon,
                                                 const QString& strTitle, const QString& strText,
                                                 QMessageBox::StandardButtons buttons)
{
  QMessageBox box(icon, strTitle, strText, buttons, pParent);
  // Set before exec shows the box, since changing window flags on a visible widget hides it.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // With only standard buttons in the box, exec returns the pressed one's StandardButton value, so
  // the cast holds.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}
