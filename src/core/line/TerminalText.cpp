/*
 * Converts one piece in a single pass, byte by byte, and keeps nothing between calls, so a CR and
 * its LF may arrive in different pieces.
 */
#include "core/line/TerminalText.h"

#include "core/line/RequestText.h"

QString TerminalText(QByteArrayView piece)
{
  // The 8 spare characters cover small growth: STX turns one byte into five characters. Longer
  // results just reallocate.
  QString strText;
  strText.reserve(piece.size() + 8);
  for (char c : piece) {
    switch (c) {
    case LINE_SOH:
      strText += QLatin1String("[SOT]");
      break;
    case LINE_STX:
      strText += QLatin1String("[STX]");
      break;
    case LINE_LF:
      break;
    case LINE_CR:
      strText += QLatin1String("\r\n");
      break;
    default:
      strText += QChar::fromLatin1(c);
      break;
    }
  }
  return strText;
}
