// The reads of CIndicatorLine in fast timing: each ends as soon as its reply is complete, within
// the limits the described reads keep.
#include "core/line/IndicatorLine.h"
#include "core/line/RequestText.h"

namespace {

// Waits are taken in slices so that going off-line ends them soon.
constexpr std::chrono::milliseconds LINE_WAIT_SLICE(50);

// Whether buffer holds, from nFrom on, a line ended by CR LF that is no framed line (STX ..): a
// status reply. A late printout or limits line before it does not end a status read.
bool HasStatusLine(const QByteArray& buffer, qsizetype nFrom)
{
  qsizetype nStart = qMax<qsizetype>(nFrom, 0);
  for (qsizetype nEnd = buffer.indexOf("\r\n", nStart); nEnd >= 0; nEnd = buffer.indexOf("\r\n", nStart)) {
    if (!QByteArrayView(buffer).sliced(nStart, nEnd - nStart).contains(LINE_STX))
      return true;
    nStart = nEnd + 2;
  }
  return false;
}

} // namespace

std::chrono::milliseconds CIndicatorLine::GetQuietGap() const
{
  // Start bit, data bits, parity bit when there is one, stop bit.
  const qint64 nBits = 1 + m_nDataBits + (m_nParity != 0 ? 1 : 0) + 1;
  const qint64 nBaud = qMax<qint64>(m_nBaudRate, 1);
  const qint64 nMs = (LINE_QUIET_GAP_CHARS * nBits * 1000 + nBaud - 1) / nBaud;
  return std::chrono::milliseconds(qMax<qint64>(nMs, LINE_QUIET_GAP_MIN_MS));
}

void CIndicatorLine::ReadChecked()
{
  const LineClock::time_point tLook = LineClock::now();
  ReadAvailable();
  // Whatever this read took may have come before tLook; what later reads take came after it.
  if (m_nLateFrom < 0 && tLook >= m_tReplyDue)
    m_nLateFrom = m_strRxBuffer.size();
}

bool CIndicatorLine::WaitForBytes(LineClock::time_point tDeadline)
{
  while (m_bOnline) {
    // The port is asked at least once, also past the deadline: a worker that was not scheduled
    // for a while must not count bytes that came in time as no answer.
    const LineClock::time_point tNow = LineClock::now();
    const LineClock::time_point tSlice = std::max(tNow, std::min(tDeadline, tNow + LINE_WAIT_SLICE));
    if (m_pPort->WaitReadable(
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(tSlice - tNow).count())))
      return true;
    if (LineClock::now() >= tDeadline)
      return false;
    // A transport that has failed returns at once; sleeping out the slice keeps this from spinning.
    SleepUntil(tSlice);
  }
  return false;
}

bool CIndicatorLine::ReadFramedFast(LineClock::time_point tReply, bool bAnswered, QByteArray& strReply)
{
  strReply.clear();
  ReadChecked();
  auto hasLine = [this] {
    const qsizetype nStx = m_strRxBuffer.indexOf(LINE_STX);
    return nStx >= 0 && m_strRxBuffer.indexOf(LINE_CR, nStx) >= 0;
  };
  const std::chrono::milliseconds quietGap(m_nQuietGapMs.load());
  if (bAnswered) {
    // The described read gives a line ten poll steps after the reply timeout to end.
    const LineClock::time_point tLimit =
        tReply + std::chrono::milliseconds(GetPollStep()) * LINE_FRAMED_TRIES;
    while (!hasLine() && WaitForBytes(tLimit))
      ReadChecked();
    if (hasLine() && m_strRxBuffer.endsWith(LINE_CR) && WaitForBytes(LineClock::now() + quietGap))
      ReadChecked();
  }
  // Whatever the buffer holds now is judged as the described read judges it.
  if (!m_strRxBuffer.contains(LINE_CR))
    return false;
  const qsizetype nStx = m_strRxBuffer.indexOf(LINE_STX);
  m_bOwnLineLate = m_nLateFrom >= 0 && nStx >= m_nLateFrom;
  const qsizetype nBefore = m_strRxBuffer.size();
  const bool bTaken = TakeFramedLine(strReply);
  if (m_nLateFrom >= 0)
    m_nLateFrom = qMax<qsizetype>(m_nLateFrom - (nBefore - m_strRxBuffer.size()), 0);
  return bTaken;
}

bool CIndicatorLine::ReadRawFast(LineClock::time_point tReply, bool bAnswered, LineReplyKind eKind,
                                 qsizetype nOld, QByteArray& strReply)
{
  ReadChecked();
  const std::chrono::milliseconds quietGap(m_nQuietGapMs.load());
  if (bAnswered) {
    const LineClock::time_point tLimit = tReply + std::chrono::milliseconds(m_nRawReplyLimit.load());
    // Inside a line the reply may pause as long as the described read would wait for it.
    const auto quietInLine = std::chrono::milliseconds(GetPollStep()) * (LINE_RAW_QUIET_POLLS - 1);
    LineClock::time_point tLast = LineClock::now();
    while (true) {
      if (eKind == LINE_REPLY_STATUS && HasStatusLine(m_strRxBuffer, nOld))
        break;
      if (eKind == LINE_REPLY_LINE && m_strRxBuffer.indexOf("\r\n", qMax<qsizetype>(nOld - 1, 0)) >= 0)
        break;
      // A CR alone is no line end yet: its LF may come after a pause of the sender.
      const bool bLineEnd = m_strRxBuffer.endsWith(LINE_LF);
      const LineClock::time_point tQuiet = std::min(tLast + (bLineEnd ? quietGap : quietInLine), tLimit);
      if (!WaitForBytes(tQuiet))
        break;
      ReadChecked();
      tLast = LineClock::now();
    }
  }
  strReply = m_strRxBuffer;
  m_strRxBuffer.clear();
  return true;
}
