#include "core/line/Rfc2217LineTransport.h"

#include <algorithm>
#include <chrono>

namespace {

// A server answers a negotiation within a round trip; one that is silent this long never will.
constexpr int RFC2217_ANSWER_LIMIT_MS = 1000;

constexpr quint8 RFC2217_SET_BAUDRATE = 1;
constexpr quint8 RFC2217_SET_DATASIZE = 2;
constexpr quint8 RFC2217_SET_PARITY = 3;
constexpr quint8 RFC2217_SET_STOPSIZE = 4;
constexpr quint8 RFC2217_SET_CONTROL = 5;
constexpr quint8 RFC2217_PURGE_DATA = 12;
// A server's answer carries the client's command code plus this.
constexpr quint8 RFC2217_SERVER_OFFSET = 100;

constexpr quint8 RFC2217_CONTROL_NO_FLOW = 1;
constexpr quint8 RFC2217_PURGE_BOTH = 3;

// RFC 2217 codes parity 1 none, 2 odd, 3 even; the line's codes are 0, 1, 2.
quint8 ParityCode(quint8 nParity)
{
  return nParity == 1 ? 2 : nParity == 2 ? 3 : 1;
}

// RFC 2217 codes stop size 1 one, 2 two, 3 one and a half; the line's codes are 0, 2, 1.
quint8 StopSizeCode(quint8 nStopBits)
{
  return nStopBits == 1 ? 3 : nStopBits == 2 ? 2 : 1;
}

QByteArray ByteValue(quint8 nValue)
{
  return QByteArray(1, char(nValue));
}

} // namespace

bool CRfc2217LineTransport::StartSession()
{
  m_codec.Reset();
  m_bConfirmed = false;
  m_bNegotiating = true;
  bool bStarted = SendWire(m_codec.Greeting()) && AwaitComPortDecision();
  if (bStarted && m_codec.IsComPortAgreed())
    bStarted = SendSettings();
  else if (bStarted)
    m_trace.Note(QStringLiteral("server refuses COM-PORT-OPTION; its own line settings apply"));
  m_bNegotiating = false;
  return bStarted;
}

bool CRfc2217LineTransport::AwaitComPortDecision()
{
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(RFC2217_ANSWER_LIMIT_MS);
  while (!m_codec.IsComPortAgreed() && !m_codec.IsComPortRefused()) {
    const auto nLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now())
            .count();
    if (nLeft <= 0) {
      m_trace.Note(QStringLiteral("server does not answer the COM-PORT-OPTION offer"));
      return true;
    }
    if (!ReceiveWithin(static_cast<int>(nLeft)))
      return false;
  }
  return true;
}

bool CRfc2217LineTransport::SendSettings()
{
  const CPortSettings& settings = Settings();
  const quint32 nBaud = settings.m_nBaudRate;
  // The speed goes as four bytes in network order.
  QByteArray baud;
  for (int nShift = 24; nShift >= 0; nShift -= 8)
    baud += char((nBaud >> nShift) & 0xFF);
  QByteArray commands;
  commands += CTelnetCodec::ComPortCommand(RFC2217_SET_BAUDRATE, baud);
  commands += CTelnetCodec::ComPortCommand(RFC2217_SET_DATASIZE, ByteValue(settings.m_nDataBits));
  commands += CTelnetCodec::ComPortCommand(RFC2217_SET_PARITY, ByteValue(ParityCode(settings.m_nParity)));
  commands +=
      CTelnetCodec::ComPortCommand(RFC2217_SET_STOPSIZE, ByteValue(StopSizeCode(settings.m_nStopBits)));
  commands += CTelnetCodec::ComPortCommand(RFC2217_SET_CONTROL, ByteValue(RFC2217_CONTROL_NO_FLOW));
  commands += CTelnetCodec::ComPortCommand(RFC2217_PURGE_DATA, ByteValue(RFC2217_PURGE_BOTH));
  if (!SendWire(commands))
    return false;
  m_trace.Note(QStringLiteral("line settings sent: %1 baud").arg(nBaud));
  return AwaitAnswers({RFC2217_SET_BAUDRATE, RFC2217_SET_DATASIZE, RFC2217_SET_PARITY, RFC2217_SET_STOPSIZE,
                       RFC2217_SET_CONTROL, RFC2217_PURGE_DATA});
}

bool CRfc2217LineTransport::AwaitAnswers(std::vector<quint8> commands)
{
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(RFC2217_ANSWER_LIMIT_MS);
  while (!commands.empty()) {
    for (const CComPortAnswer& answer : m_codec.TakeComPortAnswers())
      std::erase(commands, static_cast<quint8>(answer.m_nCommand - RFC2217_SERVER_OFFSET));
    if (commands.empty())
      break;
    const auto nLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now())
            .count();
    // A server that leaves a setting unconfirmed may still have taken it; the line goes on.
    if (nLeft <= 0) {
      m_trace.Note(QStringLiteral("server left %1 line settings unconfirmed").arg(commands.size()));
      return true;
    }
    if (!ReceiveWithin(static_cast<int>(nLeft)))
      return false;
  }
  m_bConfirmed = true;
  return true;
}

void CRfc2217LineTransport::Receive(const char* pData, qint64 nCount)
{
  QByteArray replies;
  m_codec.Feed(pData, nCount, m_rxData, replies);
  // Answers to the server's negotiation go out as soon as they are known; a failure here shows
  // on the next read or write.
  if (!replies.isEmpty())
    SendWire(replies);
  // Once the settings are through, the server's notices (modem and line state) matter to nobody;
  // dropping them keeps a line that runs for weeks from piling them up.
  if (!m_bNegotiating)
    m_codec.TakeComPortAnswers();
}

QByteArray CRfc2217LineTransport::Encode(const char* pData, qint64 nCount) const
{
  return CTelnetCodec::Escape(pData, nCount);
}
