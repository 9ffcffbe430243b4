#include "core/line/IndicatorLine.h"

#include "core/doc/Archive.h"
#include "core/line/LineTransportFactory.h"
#include "core/line/RequestText.h"

#include <algorithm>

namespace {

constexpr quint8 LINE_DATA_BITS_NO_PARITY = 8;
// Seven data bits and the parity bit fill the same eight bits as a character without parity.
constexpr quint8 LINE_DATA_BITS_PARITY = 7;

} // namespace

// Both events start set, so ClosePort does not block on a line that never had a worker.
// m_bChooseTransport is declared before m_pPort and therefore tests pTransport before it is moved
// away.
CIndicatorLine::CIndicatorLine(std::unique_ptr<CLineTransport> pTransport)
    : m_nReplyTimeout(LINE_DEFAULT_REPLY_TIMEOUT_MS), m_nDataBits(LINE_DATA_BITS_NO_PARITY),
      m_strPortName(QStringLiteral("COM1")), m_nParity(0), m_nBaudRate(LINE_DEFAULT_BAUD_RATE),
      m_nRawReplyLimit(LINE_DEFAULT_RAW_REPLY_LIMIT_MS), m_pNotifyWnd(nullptr),
      m_nEolDelay(LINE_DEFAULT_EOL_DELAY_MS), m_nTiming(LINE_TIMING_DESCRIBED),
      m_nQuietGapMs(LINE_QUIET_GAP_MIN_MS), m_bWorkerActive(false), m_bFinishing(false), m_bOnline(false),
      m_evWorkerStopped(true), m_evOffline(true), m_bChooseTransport(!pTransport),
      m_pPort(pTransport ? std::move(pTransport) : CreateLineTransport(m_strPortName))
{
}

CIndicatorLine::~CIndicatorLine()
{
  ClosePort();
}

bool CIndicatorLine::OpenPort()
{
  if (m_bOnline)
    ClosePort();
  CPortSettings settings;
  settings.m_strDevice = m_strPortName;
  settings.m_nBaudRate = m_nBaudRate;
  settings.m_nDataBits = m_nDataBits;
  settings.m_nParity = m_nParity;
  settings.m_nStopBits = 0;
  settings.m_bDirectionControl = true;
  // Off-line no worker uses the port, so it can be exchanged for the kind the name asks for.
  if (m_bChooseTransport)
    m_pPort = CreateLineTransport(m_strPortName);
  // What a line without a receiver noted before is told to nobody.
  m_pPort->TakeNotices();
  if (!m_pPort->Open(settings))
    return false;
  m_nQuietGapMs = static_cast<int>(GetQuietGap().count());
  m_bPortFailed = false;
  m_bPortDown = false;
  m_late.Start(LineClock::now(), 2 * GetLongestReplyTime());
  // No worker runs yet: what the opening noted (settings a server did not take) goes out here.
  PostNotices(m_pNotifyWnd);
  m_evOffline.Reset();
  m_bOnline = true;
  return true;
}

void CIndicatorLine::ClosePort()
{
  // The order matters: the flag stops new traffic, the event wakes a sleeping worker, and only
  // then can the wait for its end be short.
  m_bOnline = false;
  m_evOffline.Set();
  m_evWorkerStopped.Wait();
  if (m_worker.joinable())
    m_worker.join();
  // Closed only once the worker is gone, so no exchange ever runs on a closed descriptor.
  m_pPort->Close();
  m_late.Reset();
  m_tGuardEnd.reset();
}

void CIndicatorLine::Send(const QByteArray& strText)
{
  const QByteArray bytes = RequestWireBytes(strText);
  WritePort(bytes.constData(), bytes.size());
}

bool CIndicatorLine::WritePort(const char* pData, qint64 nCount)
{
  if (!m_bOnline)
    return false;
  return m_pPort->Write(pData, nCount);
}

qint64 CIndicatorLine::ReadAvailable()
{
  if (!m_bOnline)
    return 0;
  const qint64 nWaiting = m_pPort->BytesWaiting();
  // m_bPortDown follows the latest look at the port, while m_bPortFailed stays set until the next
  // OpenPort.
  m_bPortDown = nWaiting < 0;
  if (nWaiting < 0)
    m_bPortFailed = true;
  if (nWaiting <= 0)
    return 0;
  const qsizetype nOld = m_strRxBuffer.size();
  // The port reads straight into the enlarged tail, which is then cut to what came: 10 bytes
  // buffered, 6 waiting and 4 read leave 14, and a failed read leaves the old 10.
  m_strRxBuffer.resize(nOld + nWaiting);
  const qint64 nRead = m_pPort->Read(m_strRxBuffer.data() + nOld, nWaiting);
  if (nRead < 0)
    m_bPortFailed = true;
  m_strRxBuffer.truncate(nOld + qMax<qint64>(nRead, 0));
  if (m_strRxBuffer.size() > LINE_RX_BUFFER_LIMIT)
    m_strRxBuffer.remove(0, m_strRxBuffer.size() - LINE_RX_BUFFER_LIMIT);
  return qMax<qint64>(nRead, 0);
}

qint64 CIndicatorLine::ReadBuffered(char* pDest, qint64 nMax)
{
  if (!m_bOnline || nMax <= 0)
    return 0;
  // The port is looked at once, without waiting: asked for 8 with 3 buffered and 2 at the port,
  // this takes 5.
  if (nMax > m_strRxBuffer.size())
    ReadAvailable();
  const qint64 nTaken = qMin<qint64>(nMax, m_strRxBuffer.size());
  std::copy_n(m_strRxBuffer.constData(), nTaken, pDest);
  m_strRxBuffer.remove(0, nTaken);
  return nTaken;
}

bool CIndicatorLine::ReopenIfOnline()
{
  return m_bOnline ? OpenPort() : true;
}

bool CIndicatorLine::SetPortName(const QString& strPortName)
{
  if (strPortName == m_strPortName)
    return true;
  m_strPortName = strPortName;
  return ReopenIfOnline();
}

bool CIndicatorLine::SetBaudRate(quint32 nBaudRate)
{
  if (nBaudRate == m_nBaudRate)
    return true;
  m_nBaudRate = nBaudRate;
  return ReopenIfOnline();
}

bool CIndicatorLine::SetParity(quint8 nParity)
{
  if (nParity == m_nParity)
    return true;
  m_nParity = nParity;
  // Set before reopening, so that OpenPort takes the parity and its data bits together.
  m_nDataBits = nParity == 0 ? LINE_DATA_BITS_NO_PARITY : LINE_DATA_BITS_PARITY;
  return ReopenIfOnline();
}

bool CIndicatorLine::SetReplyTimeout(quint32 nMs)
{
  // An atomic the worker can read at any time and no part of the port's settings, so the port can
  // stay open.
  m_nReplyTimeout = nMs;
  return true;
}

bool CIndicatorLine::SetEolDelay(quint32 nMs)
{
  m_nEolDelay = nMs;
  return true;
}

void CIndicatorLine::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << m_nEolDelay.load() << qint32(m_bOnline ? 1 : 0) << m_nReplyTimeout.load() << m_nDataBits
       << m_strPortName << m_nParity << m_nBaudRate;
    return;
  }
  quint32 nEolDelay = 0;
  qint32 bOnline = 0;
  quint32 nReplyTimeout = 0;
  // Must read in the order and types of the store above. The atomics and the flag go through
  // locals and are set only after the whole read.
  ar >> nEolDelay >> bOnline >> nReplyTimeout >> m_nDataBits >> m_strPortName >> m_nParity >> m_nBaudRate;
  // A port that is open belongs to the settings it was opened with; it is closed before the
  // stored flag takes its place.
  SetStoredOnline(bOnline != 0);
  m_nEolDelay = nEolDelay;
  m_nReplyTimeout = nReplyTimeout;
}

void CIndicatorLine::SetStoredOnline(bool bOnline)
{
  // Also waits for a worker that a loaded on-line flag may have let start without a port.
  ClosePort();
  m_bOnline = bOnline;
}
