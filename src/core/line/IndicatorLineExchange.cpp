// The exchanges of CIndicatorLine: framing a request, waiting for its reply and collecting it.
#include "core/line/IndicatorLine.h"
#include "core/line/RequestText.h"

#include <algorithm>

QByteArray CIndicatorLine::BuildFrame(CLineRequest& request) const
{
  request.m_strFrame = RequestFrame(request.m_nAddress, request.m_strCommand);
  return request.m_strFrame;
}

bool CIndicatorLine::Exchange(const QByteArray& strFrame, LineReplyKind eKind, QByteArray& strReply)
{
  const bool bFast = m_nTiming == LINE_TIMING_FAST;
  // Bytes already here are no answer to this request: taken into the buffer first, they cannot
  // end the wait for the reply's first byte.
  const qsizetype nOld = bFast ? (ReadAvailable(), m_strRxBuffer.size()) : 0;
  if (!strFrame.isEmpty())
    Send(strFrame);
  const LineClock::time_point tReply = LineClock::now() + std::chrono::milliseconds(m_nReplyTimeout);
  m_tReplyDue = tReply;
  m_nLateFrom = -1;
  m_bOwnLineLate = false;
  if (!bFast) {
    SleepUntil(tReply);
    return eKind == LINE_REPLY_FRAMED ? ReadFramedFrom(tReply, strReply) : ReadRawFrom(tReply, strReply);
  }
  const bool bAnswered = WaitForBytes(tReply);
  if (eKind == LINE_REPLY_FRAMED)
    return ReadFramedFast(tReply, bAnswered, strReply);
  return ReadRawFast(tReply, bAnswered, eKind, nOld, strReply);
}

void CIndicatorLine::SleepUntil(LineClock::time_point tDeadline) const
{
  m_evOffline.WaitUntil(tDeadline);
}

qint64 CIndicatorLine::PollAt(LineClock::time_point tDeadline)
{
  SleepUntil(tDeadline);
  return ReadAvailable();
}

bool CIndicatorLine::ReadFramedFrom(LineClock::time_point tStart, QByteArray& strReply)
{
  strReply.clear();
  ReadAvailable();
  const std::chrono::milliseconds step(GetPollStep());
  for (int nTry = 0; !m_strRxBuffer.contains(LINE_CR); ++nTry) {
    if (nTry == LINE_FRAMED_TRIES)
      return false;
    PollAt(tStart + step * (nTry + 1));
  }
  return TakeFramedLine(strReply);
}

bool CIndicatorLine::TakeFramedLine(QByteArray& strReply)
{
  strReply.clear();
  const qsizetype nStx = m_strRxBuffer.indexOf(LINE_STX);
  if (nStx < 0)
    return false;
  m_strRxBuffer.remove(0, nStx + 1);
  // The only CR may have lain before the STX: then the line is still coming and stays buffered.
  const qsizetype nCr = m_strRxBuffer.indexOf(LINE_CR);
  if (nCr >= 0) {
    strReply = m_strRxBuffer.left(nCr);
    m_strRxBuffer.remove(0, nCr + 1);
  }
  if (m_strRxBuffer.startsWith(LINE_LF))
    m_strRxBuffer.remove(0, 1);
  return true;
}

bool CIndicatorLine::ReadRawFrom(LineClock::time_point tStart, QByteArray& strReply)
{
  ReadAvailable();
  const quint64 nEolDelay = m_nEolDelay;
  const quint64 nLimit = m_nRawReplyLimit;
  const std::chrono::milliseconds step(GetPollStep());
  quint64 nPolls = 0;
  int nQuiet = 0;
  while (true) {
    // With an EOL delay of 0 the budget would never run out; the poll step is then 1 ms, so
    // counting polls as milliseconds bounds a line that never falls quiet by the same limit.
    const quint64 nSpent = nEolDelay == 0 ? nPolls : nEolDelay * nPolls / 10;
    if (nSpent >= nLimit)
      break;
    ++nPolls;
    if (PollAt(tStart + step * static_cast<qint64>(nPolls)) > 0)
      nQuiet = 0;
    if (++nQuiet >= LINE_RAW_QUIET_POLLS)
      break;
    // A worker that woke late, or was held up in a read, has passed the deadlines of polls it never
    // made: made up in a burst they would find the line quiet for steps nobody waited, and end a
    // reply that still comes. They are skipped, spent from the budget but never counted as quiet.
    const auto nPassed = static_cast<quint64>((LineClock::now() - tStart) / step);
    nPolls = std::max(nPolls, nPassed);
  }
  strReply = m_strRxBuffer;
  m_strRxBuffer.clear();
  return true;
}
