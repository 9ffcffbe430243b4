// How CIndicatorLine keeps a late reply from being taken by the next exchange.
#include "core/line/IndicatorLine.h"
#include "core/line/LineCompletionEvent.h"
#include "core/line/RequestText.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

namespace {

// The longest reply: a long limits reply with STX, CR and LF.
constexpr qint64 LINE_LONGEST_REPLY_CHARS = 35;
// Lines of other replies one exchange reads on past at most: a late printout holds three.
constexpr int LINE_OTHER_LINES_MAX = 16;

} // namespace

bool CIndicatorLine::KeepOwnReply(CLineRequest& request, bool bRead)
{
  const LineClock::time_point tNow = LineClock::now();
  if (request.m_bRawReply && (request.m_nType == LINE_REQ_STATUS || request.m_nType == LINE_REQ_PRINTOUT)) {
    request.m_strReply = request.m_nType == LINE_REQ_STATUS
                             ? TakeLateStatusLines(request, request.m_strReply)
                             : m_late.TakeOtherLines(request.m_nType, request.m_strReply, tNow);
    return bRead;
  }
  auto isOther = [&] {
    return CLateReplies::IsOtherReply(request.m_nType, request.m_strReply) ||
           (m_bOwnLineLate && m_late.IsLineAwaitedBesides(request.m_nAddress, request.m_strReply, tNow));
  };
  for (int nLine = 0; bRead && isOther(); ++nLine) {
    m_late.TakeOtherLine(request.m_strReply, tNow);
    request.m_strReply.clear();
    bRead = nLine < LINE_OTHER_LINES_MAX && ReadNextFramedLine(request.m_strReply);
  }
  return bRead;
}

bool CIndicatorLine::ReadNextFramedLine(QByteArray& strReply)
{
  if (m_nTiming == LINE_TIMING_FAST)
    return ReadFramedFast(LineClock::now(), true, strReply);
  return ReadFramedReply(strReply);
}

QByteArray CIndicatorLine::TakeLateStatusLines(const CLineRequest& request, const QByteArray& strReply)
{
  const LineClock::time_point tNow = LineClock::now();
  QByteArray own;
  // In the order they came, so that each late line finds the exchange that waits for it: a framed
  // line of another kind, or a status line (the one without STX) that began at or after m_nLateFrom.
  for (qsizetype nPos = 0; nPos < strReply.size();) {
    const qsizetype nEnd = strReply.indexOf("\r\n", nPos);
    if (nEnd < 0) {
      own += strReply.mid(nPos);
      break;
    }
    const QByteArray line = strReply.mid(nPos, nEnd - nPos);
    const qsizetype nStx = line.indexOf(LINE_STX);
    const QByteArray framed = nStx < 0 ? QByteArray() : line.mid(nStx + 1);
    if (nStx >= 0 && CLateReplies::IsOtherReply(request.m_nType, framed)) {
      own += line.left(nStx);
      m_late.TakeOtherLine(framed, tNow);
    } else if (nStx < 0 && m_nLateFrom >= 0 && nPos >= m_nLateFrom &&
               m_late.IsLineAwaitedBesides(request.m_nAddress, line, tNow)) {
      m_late.TakeOtherLine(line, tNow, false);
    } else {
      own += strReply.mid(nPos, nEnd + 2 - nPos);
    }
    nPos = nEnd + 2;
  }
  return own;
}

void CIndicatorLine::TakeStrayBytes(LineClock::time_point tArrival, qint32 nAddress)
{
  if (m_late.IsWaitingBesides(nAddress, tArrival))
    tArrival = CollectUntil(LineClock::now() + std::chrono::milliseconds(m_nQuietGapMs.load()));
  if (ReadAvailable() > 0)
    tArrival = LineClock::now();
  m_late.TakeStray(m_strRxBuffer, tArrival);
  m_strRxBuffer.clear();
}

void CIndicatorLine::RunGuard()
{
  if (!m_tGuardEnd)
    return;
  const LineClock::time_point tArrival = CollectUntil(*std::exchange(m_tGuardEnd, std::nullopt));
  if (m_strRxBuffer.isEmpty())
    m_late.OnGuardEmpty();
  m_late.TakeStray(m_strRxBuffer, tArrival);
  m_strRxBuffer.clear();
}

QByteArray CIndicatorLine::AwaitLateReply()
{
  CollectUntil(LineClock::now() + GetGuardTime());
  return std::exchange(m_strRxBuffer, {});
}

QByteArray CIndicatorLine::TakeReceived()
{
  ReadAvailable();
  return std::exchange(m_strRxBuffer, {});
}

LineClock::time_point CIndicatorLine::CollectUntil(LineClock::time_point tEnd)
{
  const LineClock::time_point tLimit = tEnd + std::chrono::milliseconds(m_nRawReplyLimit.load());
  // A late reply may pause between its lines as long as the described raw read would wait for it:
  // a guard is a wait on a line that has already gone wrong, and what it cuts off lands elsewhere.
  const auto quiet = std::chrono::milliseconds(GetPollStep()) * (LINE_RAW_QUIET_POLLS - 1);
  LineClock::time_point tArrival = LineClock::now();
  if (ReadAvailable() > 0)
    tArrival = LineClock::now();
  // A device that never falls silent is cut off at the limit.
  while (m_bOnline && LineClock::now() < tLimit) {
    const LineClock::time_point tUntil =
        m_strRxBuffer.isEmpty() ? tEnd : std::min(std::max(tEnd, tArrival + quiet), tLimit);
    if (!WaitForBytes(tUntil) || ReadAvailable() <= 0)
      break;
    tArrival = LineClock::now();
  }
  return tArrival;
}

void CIndicatorLine::PostLateReplies(QObject* pReceiver)
{
  std::vector<CLineRequest> late = m_late.TakeCollected();
  if (!m_bOnline || !pReceiver)
    return;
  for (CLineRequest& reply : late)
    QCoreApplication::postEvent(pReceiver,
                                new CLineCompletionEvent(std::make_unique<CLineRequest>(std::move(reply))));
}

std::chrono::milliseconds CIndicatorLine::GetLongestReplyTime() const
{
  // The quiet gap is LINE_QUIET_GAP_CHARS character times at the speed the port was opened with.
  return std::chrono::milliseconds(m_nQuietGapMs.load() * LINE_LONGEST_REPLY_CHARS / LINE_QUIET_GAP_CHARS);
}

std::chrono::milliseconds CIndicatorLine::GetGuardTime() const
{
  return std::max(std::chrono::milliseconds(m_nReplyTimeout.load()), GetLongestReplyTime());
}
