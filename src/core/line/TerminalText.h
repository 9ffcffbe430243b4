#pragma once

#include <QByteArrayView>
#include <QString>

// The terminal's form of one piece of line traffic: SOH becomes "[SOT]", STX "[STX]", every LF is
// dropped and every CR becomes CR LF; other bytes are shown as 8-bit characters. An empty result
// means there is nothing to append.
QString TerminalText(QByteArrayView piece);
