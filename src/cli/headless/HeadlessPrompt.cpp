#include "cli/headless/HeadlessPrompt.h"

#include "cli/Console.h"

int CHeadlessPrompt::MessageBox(const QString& strText, int /*nIcon*/, int nButtons)
{
  ++m_nCount;
  // Multi-line texts are joined so that each prompt stays one line of the program's log.
  CConsole::ErrLine(QString(strText).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed());
  switch (nButtons) {
  case PROMPT_BUTTONS_OK_CANCEL:
    return PROMPT_ANSWER_CANCEL;
  case PROMPT_BUTTONS_YES_NO:
    return PROMPT_ANSWER_NO;
  default:
    return PROMPT_ANSWER_OK;
  }
}
