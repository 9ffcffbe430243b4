#include "core/line/ScaleDetection.h"

#include "core/CoreStrings.h"
#include "core/doc/ScaleTable.h"
#include "core/line/IndicatorLine.h"
#include "core/line/RequestText.h"

#include <array>
#include <chrono>
#include <thread>

namespace {

constexpr quint32 DETECT_FLAGS = SCALE_CONFIGURED | SCALE_DETECTED | SCALE_SHOW_DISPLAY;

QString WithCount(int nStringId, int nCount)
{
  return CoreString(nStringId).replace(QLatin1String("%i"), QString::number(nCount));
}

} // namespace

CScaleDetection::CScaleDetection(const QString& strPortName, quint32 nBaudRate, quint8 nParity,
                                 quint32 nReplyTimeout, quint32 nEolDelay)
    : m_strPortName(strPortName), m_nBaudRate(nBaudRate), m_nParity(nParity), m_nReplyTimeout(nReplyTimeout),
      m_nEolDelay(nEolDelay), m_nCollectLimit(LINE_DEFAULT_RAW_REPLY_LIMIT_MS),
      m_nTiming(LINE_TIMING_DESCRIBED)
{
}

void CScaleDetection::Report(int nPosition, int nFound) const
{
  if (m_fnProgress)
    m_fnProgress(nPosition, WithCount(IDS_DEVICES_DETECTED, nFound));
}

int CScaleDetection::Run(CScaleTable& table)
{
  CIndicatorLine line(std::move(m_pTransport));
  line.SetPortName(m_strPortName);
  line.SetBaudRate(m_nBaudRate);
  line.SetParity(m_nParity);
  line.SetReplyTimeout(m_nReplyTimeout);
  line.SetEolDelay(m_nEolDelay);
  line.SetRawReplyLimit(m_nCollectLimit);
  line.SetTiming(m_nTiming);
  if (!line.OpenPort()) {
    m_strPortError = line.GetPortErrorText();
    return DETECT_PORT_FAILED;
  }

  const QByteArray modelName = CoreString(IDS_MODEL_NAME).toLatin1();
  int nFound = 0;
  m_nLineLostAt = 0;
  Report(0, nFound);
  for (int nAddress = DETECT_FIRST_ADDRESS; nAddress <= DETECT_LAST_ADDRESS && !m_bCancelled; ++nAddress) {
    Report((nAddress - 1) * 100 / DETECT_LAST_ADDRESS, nFound);
    CScale* pScale = table.GetScale(nAddress);
    // What came after the last answer was complete is its tail, never this address's answer.
    line.TakeReceived();
    QByteArray reply = Ask(line, nAddress);
    // A known indicator that stays silent, or any answer cut short, may be late: what comes within
    // the guard time is its answer, not the next address's.
    const bool bKnown = pScale && (pScale->m_nFlags & SCALE_CONFIGURED);
    if ((reply.isEmpty() && bKnown) ||
        (!reply.isEmpty() && !reply.endsWith(LINE_LF) && !reply.endsWith(LINE_CR)))
      reply += line.AwaitLateReply();
    // Silence on a line that has failed says nothing about the address: the scan ends here and
    // leaves it and the rest as they were.
    if (line.HasPortFailed()) {
      m_nLineLostAt = nAddress;
      break;
    }
    if (reply.isEmpty()) {
      if (pScale)
        pScale->m_nFlags &= ~DETECT_FLAGS;
      continue;
    }
    if (!reply.contains(modelName) || !pScale)
      continue;
    ++nFound;
    Report((nAddress - 1) * 100 / DETECT_LAST_ADDRESS, nFound);
    pScale->m_nFlags |= DETECT_FLAGS;
    if (pScale->m_strName.isEmpty())
      pScale->m_strName = WithCount(IDS_SCALE_NAME_FORMAT, nFound);
  }
  line.ClosePort();
  return nFound;
}

QByteArray CScaleDetection::Ask(CIndicatorLine& line, int nAddress) const
{
  QByteArray reply;
  if (m_nTiming == LINE_TIMING_FAST) {
    line.Exchange(RequestFrame(nAddress, "?V"), LINE_REPLY_LINE, reply);
    return reply;
  }
  line.Send(RequestFrame(nAddress, "?V"));
  // Each wait sleeps to a deadline counted from the request, so oversleeping does not add up.
  auto tStep = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nReplyTimeout);
  std::this_thread::sleep_until(tStep);
  // An answer ends when a read after one EOL delay brings nothing; a device that never falls
  // silent is cut off after the collect limit, so the scan always ends.
  const auto tEnd = tStep + std::chrono::milliseconds(m_nCollectLimit);
  std::array<char, DETECT_READ_MAX> buffer{};
  qint64 nRead = line.ReadBuffered(buffer.data(), DETECT_READ_MAX);
  while (nRead > 0) {
    reply.append(buffer.data(), nRead);
    if (std::chrono::steady_clock::now() >= tEnd)
      break;
    tStep += std::chrono::milliseconds(m_nEolDelay);
    std::this_thread::sleep_until(tStep);
    nRead = line.ReadBuffered(buffer.data(), DETECT_READ_MAX);
  }
  return reply;
}
