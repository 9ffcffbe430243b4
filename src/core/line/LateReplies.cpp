#include "core/line/LateReplies.h"

#include "core/line/RequestText.h"

#include <algorithm>
#include <utility>

namespace {

constexpr qsizetype LATE_STATUS_LENGTH = 20;
constexpr qsizetype LATE_LIMITS_SHORT_LENGTH = 29;
constexpr qsizetype LATE_LIMITS_LONG_LENGTH = 32;
// The guard never grows beyond this, so an indicator that answers very late slows its line by a
// bounded time.
constexpr std::chrono::milliseconds LATE_GUARD_MAX(1000);
// An indicator not heard from for this long is taken for gone: its silence is no late reply, and
// a dead address costs no guard.
constexpr std::chrono::seconds LATE_ALIVE_WINDOW(30);

bool IsValidAddress(qint32 nAddress)
{
  return nAddress >= 1 && nAddress < 100;
}

bool IsLimitsLine(QByteArrayView line)
{
  return line.size() == LATE_LIMITS_SHORT_LENGTH || line.size() == LATE_LIMITS_LONG_LENGTH;
}

} // namespace

bool CLateReplies::IsPrintoutLine(QByteArrayView line)
{
  if (line.size() < 2)
    return false;
  const char chTag = line[line.size() - 2];
  return chTag == 'G' || chTag == 'T' || chTag == 'N';
}

bool CLateReplies::IsOtherReply(qint32 nType, QByteArrayView line)
{
  if (nType == LINE_REQ_STATUS)
    return IsPrintoutLine(line) || IsLimitsLine(line);
  if (nType == LINE_REQ_LIMITS)
    return IsPrintoutLine(line) || line.size() == LATE_STATUS_LENGTH;
  if (nType == LINE_REQ_PRINTOUT)
    return !IsPrintoutLine(line) && IsLimitsLine(line);
  return false;
}

void CLateReplies::OnSend(qint32 nAddress, qint32 nType, bool bConfigured, Clock::time_point tSend)
{
  m_current = {nAddress, nType, tSend, bConfigured};
  m_stray = {};
}

void CLateReplies::OnExchangeEnded(bool bAnswered, bool bGaveUp, Clock::time_point tNow)
{
  if (bAnswered)
    Heard(m_current.m_nAddress, tNow);
  m_last = m_current;
  m_stray = bGaveUp ? m_current : COwner();
  if (bGaveUp)
    m_gaveUp = m_current;
  else if (m_gaveUp.m_nAddress == m_current.m_nAddress)
    m_gaveUp = {};
  if (m_current.m_nType == LINE_REQ_PRINTOUT)
    m_printout = bGaveUp ? m_current : COwner();
}

std::optional<CLateReplies::Clock::time_point> CLateReplies::GuardDeadline(std::chrono::milliseconds base,
                                                                           Clock::time_point tNow)
{
  const qint32 nAddress = m_stray.m_nAddress;
  if (!IsValidAddress(nAddress))
    return std::nullopt;
  std::optional<Clock::time_point> tHeard = m_atHeard[static_cast<size_t>(nAddress)];
  if (!tHeard && m_stray.m_bConfigured)
    tHeard = m_tOpened;
  if (!tHeard || tNow - *tHeard > LATE_ALIVE_WINDOW)
    return std::nullopt;
  const std::chrono::milliseconds lateness(
      std::max(m_anLateMs[static_cast<size_t>(nAddress)], m_anGrownMs[static_cast<size_t>(nAddress)]));
  const std::chrono::milliseconds guard = std::min(std::max(base, lateness), LATE_GUARD_MAX);
  m_nGuardMs = guard.count();
  return tNow + guard;
}

void CLateReplies::OnGuardEmpty()
{
  if (IsValidAddress(m_stray.m_nAddress)) {
    qint64& nGrownMs = m_anGrownMs[static_cast<size_t>(m_stray.m_nAddress)];
    nGrownMs = std::min<qint64>(std::max(nGrownMs, 2 * m_nGuardMs), LATE_GUARD_MAX.count());
  }
}

void CLateReplies::TakeStray(const QByteArray& bytes, Clock::time_point tArrival)
{
  if (bytes.isEmpty())
    return;
  if (!IsValidAddress(m_stray.m_nAddress)) {
    Collect({}, LINE_REQ_LISTEN, bytes, tArrival);
    return;
  }
  // A late printout may follow the late reply of a later exchange of the same indicator: its lines
  // go on as a printout, so that its weighing is not dropped with a status or limits reply.
  QByteArray rest;
  qsizetype nPos = 0;
  while (nPos < bytes.size()) {
    const qsizetype nStx = bytes.indexOf(LINE_STX, nPos);
    const qsizetype nCr = nStx < 0 ? -1 : bytes.indexOf(LINE_CR, nStx);
    if (nCr < 0) {
      rest += bytes.mid(nPos);
      break;
    }
    qsizetype nEnd = nCr + 1;
    if (nEnd < bytes.size() && bytes[nEnd] == LINE_LF)
      ++nEnd;
    const QByteArrayView line = QByteArrayView(bytes).sliced(nStx + 1, nCr - nStx - 1);
    if (IsPrintoutLine(line) && m_stray.m_nType != LINE_REQ_PRINTOUT) {
      rest += bytes.mid(nPos, nStx - nPos);
      if (!rest.isEmpty())
        Collect(m_stray, m_stray.m_nType, std::exchange(rest, {}), tArrival);
      Collect(m_stray, LINE_REQ_PRINTOUT, bytes.mid(nStx, nEnd - nStx), tArrival);
    } else {
      rest += bytes.mid(nPos, nEnd - nPos);
    }
    nPos = nEnd;
  }
  if (!rest.isEmpty())
    Collect(m_stray, m_stray.m_nType, rest, tArrival);
}

void CLateReplies::TakeOtherLine(const QByteArray& line, Clock::time_point tNow)
{
  // The line is handed on framed as it came, so the printout decoder reads it as the indicator sent it.
  const QByteArray framed = LINE_STX + line + LINE_CR + LINE_LF;
  // A printout read on by the next exchange of the same indicator, its read having ended early,
  // is still that indicator's.
  const bool bAfterOwnPrintout =
      m_last.m_nType == LINE_REQ_PRINTOUT && m_last.m_nAddress == m_current.m_nAddress;
  if (IsPrintoutLine(line) && IsValidAddress(m_printout.m_nAddress))
    Collect(m_printout, LINE_REQ_PRINTOUT, framed, tNow);
  else if (IsPrintoutLine(line) && bAfterOwnPrintout && IsValidAddress(m_last.m_nAddress))
    Collect(m_last, LINE_REQ_PRINTOUT, framed, tNow);
  else if (IsValidAddress(m_gaveUp.m_nAddress))
    Collect(m_gaveUp, IsPrintoutLine(line) ? LINE_REQ_PRINTOUT : m_gaveUp.m_nType, framed, tNow);
  else
    Collect({}, LINE_REQ_LISTEN, framed, tNow);
}

QByteArray CLateReplies::TakeOtherLines(qint32 nType, const QByteArray& reply, Clock::time_point tNow)
{
  QByteArray own;
  qsizetype nPos = 0;
  while (nPos < reply.size()) {
    const qsizetype nStx = reply.indexOf(LINE_STX, nPos);
    const qsizetype nCr = nStx < 0 ? -1 : reply.indexOf(LINE_CR, nStx);
    if (nCr < 0) {
      own += reply.mid(nPos);
      break;
    }
    own += reply.mid(nPos, nStx - nPos);
    const QByteArray line = reply.mid(nStx + 1, nCr - nStx - 1);
    qsizetype nEnd = nCr + 1;
    if (nEnd < reply.size() && reply[nEnd] == LINE_LF)
      ++nEnd;
    if (IsOtherReply(nType, line))
      TakeOtherLine(line, tNow);
    else
      own += reply.mid(nStx, nEnd - nStx);
    nPos = nEnd;
  }
  return own;
}

std::vector<CLineRequest> CLateReplies::TakeCollected()
{
  return std::exchange(m_collected, {});
}

void CLateReplies::Reset()
{
  m_current = {};
  m_last = {};
  m_stray = {};
  m_gaveUp = {};
  m_printout = {};
  m_collected.clear();
}

void CLateReplies::Heard(qint32 nAddress, Clock::time_point tNow)
{
  if (IsValidAddress(nAddress))
    m_atHeard[static_cast<size_t>(nAddress)] = tNow;
}

void CLateReplies::Collect(const COwner& owner, qint32 nType, const QByteArray& bytes, Clock::time_point tNow)
{
  const qint32 nAddress = owner.m_nAddress;
  if (IsValidAddress(nAddress)) {
    Heard(nAddress, tNow);
    qint64& nLateMs = m_anLateMs[static_cast<size_t>(nAddress)];
    const qint64 nSeenMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(tNow - owner.m_tSend).count();
    nLateMs = std::min<qint64>(std::max(nLateMs, nSeenMs), LATE_GUARD_MAX.count());
  }
  // The lines of one late printout come one by one; they stay one reply, so a weighing stays whole.
  if (!m_collected.empty()) {
    CLineRequest& last = m_collected.back();
    if (last.m_nAddress == nAddress && last.m_nType == nType) {
      last.m_strReply += bytes;
      return;
    }
  }
  CLineRequest late(nType, nAddress, QByteArray(), true, nullptr);
  late.m_strReply = bytes;
  late.m_bLate = true;
  m_collected.push_back(std::move(late));
}
