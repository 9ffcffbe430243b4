#include "core/line/Rfc2217LineTransport.h"

#include "core/CoreStrings.h"

#include <QStringList>
#include <algorithm>
#include <chrono>

namespace {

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

QString SettingName(quint8 nCommand)
{
  switch (nCommand) {
  case RFC2217_SET_BAUDRATE:
    return CoreString(IDS_RFC2217_BAUD_RATE);
  case RFC2217_SET_DATASIZE:
    return CoreString(IDS_RFC2217_DATA_BITS);
  case RFC2217_SET_PARITY:
    return CoreString(IDS_RFC2217_PARITY);
  case RFC2217_SET_STOPSIZE:
    return CoreString(IDS_RFC2217_STOP_BITS);
  default:
    return CoreString(IDS_RFC2217_FLOW_CONTROL);
  }
}

// "a", "a and b", "a, b and c".
QString JoinNames(const QStringList& names)
{
  QString strList = names.value(0);
  for (qsizetype i = 1; i < names.size(); ++i)
    strList = CoreString(i + 1 == names.size() ? IDS_RFC2217_LIST_LAST : IDS_RFC2217_LIST_NEXT)
                  .arg(strList, names.at(i));
  return strList;
}

} // namespace

bool CRfc2217LineTransport::AreSettingsConfirmed() const
{
  return !m_settings.empty() &&
         std::all_of(m_settings.begin(), m_settings.end(),
                     [](const CSetting& setting) { return setting.m_answer == setting.m_value; });
}

QString CRfc2217LineTransport::GetSettingsText() const
{
  const QString strProblem = SettingsProblem();
  return strProblem.isEmpty() ? strProblem
                              : CoreString(IDS_PORT_ERROR_DETAIL).arg(Settings().m_strDevice, strProblem);
}

QString CRfc2217LineTransport::SettingsProblem() const
{
  if (!m_bOffered)
    return QString();
  if (m_settings.empty())
    return CoreString(m_codec.IsComPortRefused() ? IDS_RFC2217_OWN_SETTINGS : IDS_RFC2217_NO_ANSWER);
  // The server answers a setting with the value in force: another value than asked means the
  // request did not take, and the port runs with the server's own.
  QStringList kept;
  QStringList unconfirmed;
  for (const CSetting& setting : m_settings) {
    if (!setting.m_answer)
      unconfirmed << SettingName(setting.m_nCommand);
    else if (setting.m_answer != setting.m_value)
      kept << SettingName(setting.m_nCommand);
  }
  if (kept.isEmpty() && unconfirmed.isEmpty())
    return QString();
  if (unconfirmed.isEmpty())
    return CoreString(IDS_RFC2217_KEEPS).arg(JoinNames(kept));
  if (kept.isEmpty())
    return CoreString(IDS_RFC2217_UNCONFIRMED).arg(JoinNames(unconfirmed));
  return CoreString(IDS_RFC2217_KEEPS_UNCONFIRMED).arg(JoinNames(kept), JoinNames(unconfirmed));
}

bool CRfc2217LineTransport::Open(const CPortSettings& settings)
{
  m_strTold.clear();
  return CTcpLineTransport::Open(settings);
}

bool CRfc2217LineTransport::StartSession()
{
  m_codec.Reset();
  m_settings.clear();
  m_bOffered = true;
  m_bNegotiating = true;
  bool bStarted = SendWire(m_codec.Greeting()) &&
                  ReceiveUntil([this] { return m_codec.IsComPortAgreed() || m_codec.IsComPortRefused(); });
  if (bStarted && m_codec.IsComPortAgreed())
    bStarted = SendSettings(true);
  else if (bStarted && m_codec.IsComPortRefused())
    m_trace.Note(QStringLiteral("server refuses COM-PORT-OPTION; its own line settings apply"));
  else if (bStarted)
    m_trace.Note(
        QStringLiteral("server does not answer the COM-PORT-OPTION offer; settings go once it agrees"));
  m_bNegotiating = false;
  // A connection that failed on the way tells nothing about the server's answer.
  if (bStarted)
    TellOutcome(IDS_RFC2217_NOW_AGREES);
  return bStarted;
}

void CRfc2217LineTransport::TellOutcome(int nConfirmedId)
{
  const QString strProblem = SettingsProblem();
  if (strProblem == m_strTold)
    return;
  if (strProblem.isEmpty())
    Notify(LINE_NOTICE_CONFIRMED,
           CoreString(IDS_PORT_ERROR_DETAIL).arg(Settings().m_strDevice, CoreString(nConfirmedId)));
  else
    Notify(LINE_NOTICE_REFUSED, GetSettingsText());
  m_strTold = strProblem;
}

bool CRfc2217LineTransport::SendSettings(bool bPurge)
{
  const CPortSettings& settings = Settings();
  const quint32 nBaud = settings.m_nBaudRate;
  // The speed goes as four bytes in network order.
  QByteArray baud;
  for (int nShift = 24; nShift >= 0; nShift -= 8)
    baud += char((nBaud >> nShift) & 0xFF);
  m_settings = {{RFC2217_SET_BAUDRATE, baud},
                {RFC2217_SET_DATASIZE, ByteValue(settings.m_nDataBits)},
                {RFC2217_SET_PARITY, ByteValue(ParityCode(settings.m_nParity))},
                {RFC2217_SET_STOPSIZE, ByteValue(StopSizeCode(settings.m_nStopBits))},
                {RFC2217_SET_CONTROL, ByteValue(RFC2217_CONTROL_NO_FLOW)}};
  QByteArray commands;
  for (const CSetting& setting : m_settings)
    commands += CTelnetCodec::ComPortCommand(setting.m_nCommand, setting.m_value);
  // The purge acknowledges nothing about the line, so its answer is not awaited.
  if (bPurge)
    commands += CTelnetCodec::ComPortCommand(RFC2217_PURGE_DATA, ByteValue(RFC2217_PURGE_BOTH));
  if (!SendWire(commands))
    return false;
  m_trace.Note(QStringLiteral("line settings sent: %1 baud").arg(nBaud));
  return AwaitAnswers();
}

bool CRfc2217LineTransport::AwaitAnswers()
{
  const bool bAlive = ReceiveUntil([this] {
    for (const CComPortAnswer& answer : m_codec.TakeComPortAnswers()) {
      const auto nCommand = static_cast<quint8>(answer.m_nCommand - RFC2217_SERVER_OFFSET);
      const auto it = std::find_if(m_settings.begin(), m_settings.end(), [nCommand](const CSetting& setting) {
        return setting.m_nCommand == nCommand && !setting.m_answer;
      });
      if (it != m_settings.end())
        it->m_answer = answer.m_value;
    }
    return std::all_of(m_settings.begin(), m_settings.end(),
                       [](const CSetting& setting) { return setting.m_answer.has_value(); });
  });
  // A setting refused or unconfirmed leaves the line running; the server's own value may do.
  if (bAlive && !AreSettingsConfirmed())
    m_trace.Note(QStringLiteral("line settings not all in force: %1").arg(SettingsProblem()));
  return bAlive;
}

bool CRfc2217LineTransport::ReceiveUntil(const std::function<bool()>& isDone)
{
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(TCP_CONNECT_TIMEOUT_MS);
  while (!isDone()) {
    const auto nLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now())
            .count();
    if (nLeft <= 0)
      return true;
    if (!ReceiveWithin(static_cast<int>(nLeft)))
      return false;
  }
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
  if (m_bNegotiating)
    return;
  // Once the settings are through, the server's notices (modem and line state) matter to nobody;
  // dropping them keeps a line that runs for weeks from piling them up.
  m_codec.TakeComPortAnswers();
  // A server that agrees after the wait (one still busy with its previous client) gets the
  // settings now, once. Its buffers hold the line's own data by then, so nothing is purged.
  if (m_bOffered && m_settings.empty() && m_codec.IsComPortAgreed()) {
    m_trace.Note(QStringLiteral("server agrees to COM-PORT-OPTION late"));
    m_bNegotiating = true;
    const bool bAlive = SendSettings(false);
    m_bNegotiating = false;
    if (bAlive)
      TellOutcome(IDS_RFC2217_AGREED_LATE);
  }
}

QByteArray CRfc2217LineTransport::Encode(const char* pData, qint64 nCount) const
{
  return CTelnetCodec::Escape(pData, nCount);
}
