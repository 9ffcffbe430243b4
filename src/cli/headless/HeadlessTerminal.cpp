#include "cli/headless/HeadlessTerminal.h"

#include "cli/run/RunObserver.h"
#include "core/line/TerminalText.h"

void CHeadlessTerminal::AppendTraffic(const QString& strText)
{
  // The document hands the line's 8-bit bytes on as Latin-1 text; back to the bytes they were.
  const QString strShown = TerminalText(strText.toLatin1());
  if (!strShown.isEmpty())
    m_pObserver->OnTraffic(strShown);
}
