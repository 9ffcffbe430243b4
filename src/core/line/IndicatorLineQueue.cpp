// The request queue and the worker thread of CIndicatorLine.
#include "core/line/IndicatorLine.h"
#include "core/line/LineCompletionEvent.h"
#include "core/line/LineNoticeEvent.h"
#include "core/line/RequestText.h"

#include <QCoreApplication>
#include <algorithm>

bool CIndicatorLine::QueueCommand(int nAddress, const QString& strCommand, bool bRawReply)
{
  return Enqueue(CLineRequest(LINE_REQ_COMMAND, nAddress, strCommand.toLatin1(), bRawReply, nullptr), false);
}

bool CIndicatorLine::QueueSetLimits(int nAddress, CScale* pScale, const CWeightValue& over,
                                    const CWeightValue& under, const CWeightValue& tare)
{
  if (!m_bOnline || !pScale)
    return false;
  const QByteArray strCommand = SetLimitsCommand(over, under, tare, pScale->m_nLimitDecimals);
  if (strCommand.isEmpty())
    return false;
  return Enqueue(CLineRequest(LINE_REQ_SET_LIMITS, nAddress, strCommand, false, pScale), false);
}

bool CIndicatorLine::QueueStatusQuery(int nAddress, CScale* pScale)
{
  if (!m_bOnline)
    return false;
  return Enqueue(CLineRequest(LINE_REQ_STATUS, nAddress, "?S", true, pScale), true);
}

bool CIndicatorLine::QueueLimitsQuery(int nAddress, CScale* pScale)
{
  if (!m_bOnline)
    return false;
  return Enqueue(CLineRequest(LINE_REQ_LIMITS, nAddress, "?I", false, pScale), true);
}

bool CIndicatorLine::QueuePrintoutQuery(int nAddress, CScale* pScale)
{
  if (!m_bOnline)
    return false;
  return Enqueue(CLineRequest(LINE_REQ_PRINTOUT, nAddress, "Y", true, pScale), true);
}

bool CIndicatorLine::QueueListen()
{
  if (!m_bOnline)
    return false;
  return Enqueue(CLineRequest(LINE_REQ_LISTEN, 0, QByteArray(), false, nullptr), false);
}

bool CIndicatorLine::Enqueue(const CLineRequest& request, bool bUnique)
{
  {
    std::lock_guard lock(m_mutex);
    const bool bSuppress = bUnique && request.m_nType >= LINE_REQ_UNIQUE_FIRST &&
                           request.m_nType <= LINE_REQ_UNIQUE_LAST &&
                           std::find(m_queue.begin(), m_queue.end(), request) != m_queue.end();
    if (!bSuppress && !IsRoundOpen(request))
      m_queue.push_back(request);
  }
  return EnsureWorker();
}

bool CIndicatorLine::IsRoundOpen(const CLineRequest& request) const
{
  // A round is printout, status, limits: while its limits query waits, the round is not served.
  if (m_nTiming != LINE_TIMING_FAST ||
      (request.m_nType != LINE_REQ_PRINTOUT && request.m_nType != LINE_REQ_STATUS))
    return false;
  return std::any_of(m_queue.cbegin(), m_queue.cend(), [&request](const CLineRequest& waiting) {
    return waiting.m_nAddress == request.m_nAddress && waiting.m_nType == LINE_REQ_LIMITS;
  });
}

void CIndicatorLine::ClearQueue()
{
  std::lock_guard lock(m_mutex);
  m_queue.clear();
}

void CIndicatorLine::FinishExchange()
{
  {
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_bFinishing = true;
  }
  m_evWorkerStopped.Wait();
  if (m_worker.joinable())
    m_worker.join();
  std::lock_guard lock(m_mutex);
  m_bFinishing = false;
}

int CIndicatorLine::GetQueueCount() const
{
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_queue.size());
}

bool CIndicatorLine::EnsureWorker()
{
  {
    std::lock_guard lock(m_mutex);
    if (m_bWorkerActive)
      return false;
    m_bWorkerActive = true;
  }
  // The old worker has decided to end; joining it waits at most for its last few instructions.
  if (m_worker.joinable())
    m_worker.join();
  m_evWorkerStopped.Reset();
  m_worker = std::thread(&CIndicatorLine::WorkerProc, this);
  return true;
}

std::unique_ptr<CLineRequest> CIndicatorLine::TakeRequest(int nIdleMs, bool& bEnd)
{
  std::lock_guard lock(m_mutex);
  bEnd = false;
  if (!m_queue.empty()) {
    auto pRequest = std::make_unique<CLineRequest>(std::move(m_queue.front()));
    m_queue.pop_front();
    return pRequest;
  }
  if (nIdleMs >= LINE_IDLE_END_MS || m_bFinishing) {
    m_bWorkerActive = false;
    bEnd = true;
  }
  return nullptr;
}

void CIndicatorLine::WorkerProc()
{
  int nIdleMs = 0;
  LineClock::time_point tIdle;
  while (true) {
    bool bEnd = false;
    std::unique_ptr<CLineRequest> pRequest;
    if (m_bOnline) {
      pRequest = TakeRequest(nIdleMs, bEnd);
    } else {
      std::lock_guard lock(m_mutex);
      m_bWorkerActive = false;
      bEnd = true;
    }
    // A late reply still on its way when the line falls idle is waited for now, so that it reaches
    // the receiver before the worker ends.
    if (!pRequest && m_tGuardEnd) {
      RunGuard();
      PostLateReplies(m_pNotifyWnd);
    }
    if (bEnd)
      break;
    // Not on the way out: a worker that ends because the line is off-line leaves the port alone,
    // as OpenPort may be exchanging it.
    PostNotices(m_pNotifyWnd);
    if (!pRequest) {
      if (nIdleMs == 0)
        tIdle = LineClock::now();
      tIdle += std::chrono::milliseconds(LINE_IDLE_STEP_MS);
      SleepUntil(tIdle);
      nIdleMs += LINE_IDLE_STEP_MS;
      continue;
    }
    nIdleMs = 0;
    CarryOut(*pRequest);
    QObject* pReceiver = m_pNotifyWnd;
    // A loss comes ahead of the exchanges it failed.
    PostNotices(pReceiver);
    PostLateReplies(pReceiver);
    if (m_bOnline && pReceiver)
      QCoreApplication::postEvent(pReceiver, new CLineCompletionEvent(std::move(pRequest)));
  }
  m_evWorkerStopped.Set();
}

void CIndicatorLine::PostNotices(QObject* pReceiver)
{
  const std::vector<CLineTransport::CNotice> notices = m_pPort->TakeNotices();
  if (!pReceiver)
    return;
  for (const CLineTransport::CNotice& notice : notices)
    QCoreApplication::postEvent(pReceiver, new CLineNoticeEvent(notice.m_nKind, notice.m_strText));
}

void CIndicatorLine::CarryOut(CLineRequest& request)
{
  const bool bSends = !request.m_strCommand.isEmpty();
  // The same indicator answers in order, and its replies are told apart by their shape; any other
  // request waits out the guard of an exchange that gave up.
  if (m_tGuardEnd && (!bSends || request.m_nAddress != m_late.GetLastAddress()))
    RunGuard();
  if (bSends) {
    // Bytes already waiting came for an exchange that gave up, never for this one.
    TakeStrayBytes(LineClock::now(), request.m_nAddress);
    m_tGuardEnd.reset();
    m_late.OnSend(request.m_nAddress, request.m_nType, request.m_pScale != nullptr, LineClock::now());
  }
  const QByteArray strFrame = bSends ? BuildFrame(request) : QByteArray();
  LineReplyKind eKind = LINE_REPLY_FRAMED;
  if (request.m_bRawReply)
    eKind = request.m_nType == LINE_REQ_STATUS ? LINE_REPLY_STATUS : LINE_REPLY_RAW;
  bool bRead = Exchange(strFrame, eKind, request.m_strReply);
  if (bSends)
    bRead = KeepOwnReply(request, bRead);
  request.DecodeReply(bRead);
  if (!bSends)
    return;
  const QByteArray& strReply = request.m_strReply;
  bool bComplete = bRead;
  if (eKind == LINE_REPLY_STATUS)
    bComplete = strReply.contains("\r\n");
  else if (eKind == LINE_REPLY_RAW)
    bComplete = strReply.endsWith(LINE_LF) || strReply.endsWith(LINE_CR);
  const LineClock::time_point tNow = LineClock::now();
  m_late.OnExchangeEnded(!strReply.isEmpty(), !bComplete, tNow);
  // Nothing can come late over a port that has failed.
  if (!m_bPortDown)
    m_tGuardEnd = m_late.GuardDeadline(GetGuardTime(), tNow);
}
