#include "line/ScaleDetection.h"

#include "CoreStrings.h"
#include "doc/ScaleTable.h"
#include "line/IndicatorLine.h"
#include "line/RequestText.h"

#include <array>
#include <chrono>
#include <thread>

namespace {

constexpr quint32 DETECT_FLAGS = SCALE_CONFIGURED | SCALE_DETECTED | SCALE_SHOW_DISPLAY;

void SleepMs(quint32 nMs)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
}

QString WithCount(int nStringId, int nCount)
{
  return CoreString(nStringId).replace(QLatin1String("%i"), QString::number(nCount));
}

} // namespace

CScaleDetection::CScaleDetection(const QString& strPortName, quint32 nBaudRate, quint8 nParity,
                                 quint32 nReplyTimeout, quint32 nEolDelay)
    : m_strPortName(strPortName), m_nBaudRate(nBaudRate), m_nParity(nParity), m_nReplyTimeout(nReplyTimeout),
      m_nEolDelay(nEolDelay), m_nCollectLimit(LINE_DEFAULT_RAW_REPLY_LIMIT_MS)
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
  if (!line.OpenPort())
    return DETECT_PORT_FAILED;

  const QByteArray modelName = CoreString(IDS_MODEL_NAME).toLatin1();
  int nFound = 0;
  Report(0, nFound);
  std::array<char, DETECT_READ_MAX> buffer{};
  for (int nAddress = DETECT_FIRST_ADDRESS; nAddress <= DETECT_LAST_ADDRESS && !m_bCancelled; ++nAddress) {
    Report((nAddress - 1) * 100 / DETECT_LAST_ADDRESS, nFound);
    line.Send(RequestFrame(nAddress, "?V"));
    SleepMs(m_nReplyTimeout);
    CScale* pScale = table.GetScale(nAddress);
    qint64 nRead = line.ReadBuffered(buffer.data(), DETECT_READ_MAX);
    if (nRead == 0) {
      if (pScale)
        pScale->m_nFlags &= ~DETECT_FLAGS;
      continue;
    }
    // An answer ends when a read after one EOL delay brings nothing; a device that never falls
    // silent is cut off after the collect limit, so the scan always ends.
    QByteArray reply;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nCollectLimit);
    while (nRead > 0) {
      reply.append(buffer.data(), nRead);
      if (std::chrono::steady_clock::now() >= tEnd)
        break;
      SleepMs(m_nEolDelay);
      nRead = line.ReadBuffered(buffer.data(), DETECT_READ_MAX);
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
