// How CIndicatorLine keeps a late reply from being taken by the next exchange.
#include "core/line/IndicatorLine.h"

#include <algorithm>

namespace {

// The longest reply: a long limits reply with STX, CR and LF.
constexpr qint64 LINE_LONGEST_REPLY_CHARS = 35;
// Lines of other replies one exchange reads on past at most: a late printout holds three.
constexpr int LINE_OTHER_LINES_MAX = 16;

} // namespace

bool CIndicatorLine::KeepOwnReply(CLineRequest& request, bool bRead)
{
  if (request.m_nType == LINE_REQ_STATUS && request.m_bRawReply) {
    request.m_strReply = m_late.TakeOtherLines(LINE_REQ_STATUS, request.m_strReply);
    return bRead;
  }
  for (int nLine = 0; bRead && CLateReplies::IsOtherReply(request.m_nType, request.m_strReply); ++nLine) {
    m_late.TakeOtherLine(request.m_strReply);
    request.m_strReply.clear();
    bRead = nLine < LINE_OTHER_LINES_MAX && ReadFramedReply(request.m_strReply);
  }
  return bRead;
}

void CIndicatorLine::TakeStrayBytes()
{
  ReadAvailable();
  m_late.TakeStray(m_strRxBuffer);
  m_strRxBuffer.clear();
}

std::chrono::milliseconds CIndicatorLine::GetGuardTime() const
{
  // The quiet gap is LINE_QUIET_GAP_CHARS character times at the speed the port was opened with.
  const std::chrono::milliseconds longest(m_nQuietGapMs.load() * LINE_LONGEST_REPLY_CHARS /
                                          LINE_QUIET_GAP_CHARS);
  return std::max(std::chrono::milliseconds(m_nReplyTimeout.load()), longest);
}
