// The exchanges of CIndicatorLine: framing a request and collecting its reply.
#include "line/IndicatorLine.h"
#include "line/RequestText.h"

#include <algorithm>
#include <limits>

QByteArray CIndicatorLine::BuildFrame(CLineRequest& request) const
{
  request.m_strFrame = RequestFrame(request.m_nAddress, request.m_strCommand);
  return request.m_strFrame;
}

void CIndicatorLine::Sleep(quint32 nMs) const
{
  if (nMs > 0)
    m_evOffline.WaitFor(static_cast<int>(std::min<quint32>(nMs, std::numeric_limits<int>::max())));
}

qint64 CIndicatorLine::Poll()
{
  Sleep(GetPollStep());
  return ReadAvailable();
}

bool CIndicatorLine::ReadFramedReply(QByteArray& strReply)
{
  strReply.clear();
  ReadAvailable();
  for (int nTry = 0; !m_strRxBuffer.contains(LINE_CR); ++nTry) {
    if (nTry == LINE_FRAMED_TRIES)
      return false;
    Poll();
  }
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

bool CIndicatorLine::ReadRawReply(QByteArray& strReply)
{
  ReadAvailable();
  const quint64 nEolDelay = m_nEolDelay;
  const quint64 nLimit = m_nRawReplyLimit;
  quint64 nPolls = 0;
  int nQuiet = 0;
  while (true) {
    // With an EOL delay of 0 the budget would never run out; the poll step is then 1 ms, so
    // counting polls as milliseconds bounds a line that never falls quiet by the same limit.
    const quint64 nSpent = nEolDelay == 0 ? nPolls : nEolDelay * nPolls / 10;
    if (nSpent >= nLimit)
      break;
    ++nPolls;
    if (Poll() > 0)
      nQuiet = 0;
    if (++nQuiet >= LINE_RAW_QUIET_POLLS)
      break;
  }
  strReply = m_strRxBuffer;
  m_strRxBuffer.clear();
  return true;
}
