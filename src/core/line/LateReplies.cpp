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
// An exchange stops waiting for its late reply after this long, since no guard waits longer.
constexpr std::chrono::milliseconds LATE_WAIT_MAX = 2 * LATE_GUARD_MAX;
// Exchanges waiting at most, so that a line of many silent indicators keeps a short list.
constexpr size_t LATE_WAITING_MAX = 64;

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

bool CLateReplies::HasShapeOf(qint32 nType, QByteArrayView line)
{
  if (nType == LINE_REQ_PRINTOUT)
    return IsPrintoutLine(line);
  if (nType == LINE_REQ_STATUS)
    return !IsPrintoutLine(line) && line.size() == LATE_STATUS_LENGTH;
  if (nType == LINE_REQ_LIMITS)
    return !IsPrintoutLine(line) && IsLimitsLine(line);
  // A late printout is a printout query's, never a command's: its weighing must reach a record.
  return !IsPrintoutLine(line);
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

void CLateReplies::Start(Clock::time_point tOpen, Clock::duration lineRun)
{
  m_tOpened = tOpen;
  m_lineRun = lineRun;
}

bool CLateReplies::MayBeLate(const COwner& owner, Clock::time_point tNow) const
{
  if (!IsValidAddress(owner.m_nAddress))
    return false;
  std::optional<Clock::time_point> tHeard = m_atHeard[static_cast<size_t>(owner.m_nAddress)];
  if (!tHeard && owner.m_bConfigured)
    tHeard = m_tOpened;
  return tHeard && tNow - *tHeard <= LATE_ALIVE_WINDOW;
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
  while (!m_waiting.empty() &&
         (tNow - m_waiting.front().m_tSend > LATE_WAIT_MAX || m_waiting.size() >= LATE_WAITING_MAX))
    m_waiting.pop_front();
  if (bGaveUp && MayBeLate(m_current, tNow)) {
    m_waiting.push_back(m_current);
    return;
  }
  // An indicator answers in order: once it has answered, nothing it was asked before is still coming.
  if (!bGaveUp)
    std::erase_if(m_waiting,
                  [this](const COwner& waiting) { return waiting.m_nAddress == m_current.m_nAddress; });
}

bool CLateReplies::IsWaitingBesides(qint32 nAddress, Clock::time_point tNow) const
{
  return std::any_of(m_waiting.cbegin(), m_waiting.cend(), [&](const COwner& waiting) {
    return waiting.m_nAddress != nAddress && tNow - waiting.m_tSend <= LATE_WAIT_MAX;
  });
}

bool CLateReplies::IsLineAwaitedBesides(qint32 nAddress, QByteArrayView line, Clock::time_point tNow) const
{
  return std::any_of(m_waiting.cbegin(), m_waiting.cend(), [&](const COwner& waiting) {
    return waiting.m_nAddress != nAddress && tNow - waiting.m_tSend <= LATE_WAIT_MAX &&
           waiting.m_nType != LINE_REQ_COMMAND && HasShapeOf(waiting.m_nType, line);
  });
}

CLateReplies::COwner CLateReplies::OwnerOfLine(QByteArrayView line, const COwner& fallback,
                                               Clock::time_point tNow)
{
  const bool bPrintout = IsPrintoutLine(line);
  COwner owner = fallback;
  if (bPrintout && IsValidAddress(m_printoutRun.m_nAddress) && tNow - m_tPrintoutRun <= m_lineRun) {
    owner = m_printoutRun;
  } else {
    const auto it = std::find_if(m_waiting.cbegin(), m_waiting.cend(), [&](const COwner& waiting) {
      return tNow - waiting.m_tSend <= LATE_WAIT_MAX && HasShapeOf(waiting.m_nType, line);
    });
    if (it != m_waiting.cend()) {
      owner = *it;
      const auto tFound = it->m_tSend;
      std::erase_if(m_waiting, [&owner, tFound](const COwner& waiting) {
        return waiting.m_nAddress == owner.m_nAddress && waiting.m_tSend <= tFound;
      });
    }
  }
  m_printoutRun = bPrintout ? owner : COwner();
  m_tPrintoutRun = tNow;
  return owner;
}

std::optional<CLateReplies::Clock::time_point> CLateReplies::GuardDeadline(std::chrono::milliseconds base,
                                                                           Clock::time_point tNow)
{
  const qint32 nAddress = m_stray.m_nAddress;
  if (!MayBeLate(m_stray, tNow))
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
  // Line by line: a late printout may follow the late reply of a later exchange of the same
  // indicator, and the replies of two late indicators may follow each other; each line goes to
  // the exchange that waits for its shape, so that a weighing is not dropped with a status reply.
  const COwner fallback = IsValidAddress(m_stray.m_nAddress) ? m_stray : COwner();
  const qint32 nFallbackType = IsValidAddress(fallback.m_nAddress) ? fallback.m_nType : LINE_REQ_LISTEN;
  qsizetype nPos = 0;
  while (nPos < bytes.size()) {
    const qsizetype nLf = bytes.indexOf(LINE_LF, nPos);
    const qsizetype nEnd = nLf < 0 ? bytes.size() : nLf + 1;
    const QByteArray segment = bytes.mid(nPos, nEnd - nPos);
    nPos = nEnd;
    const qsizetype nStx = segment.lastIndexOf(LINE_STX);
    const qsizetype nFrom = nStx < 0 ? 0 : nStx + 1;
    const qsizetype nCr = segment.indexOf(LINE_CR, nFrom);
    if (nLf < 0 || nCr < 0) {
      Collect(fallback, nFallbackType, segment, tArrival);
      continue;
    }
    const QByteArrayView line = QByteArrayView(segment).sliced(nFrom, nCr - nFrom);
    const COwner owner = OwnerOfLine(line, fallback, tArrival);
    if (!IsValidAddress(owner.m_nAddress))
      Collect({}, LINE_REQ_LISTEN, segment, tArrival);
    else
      Collect(owner, IsPrintoutLine(line) ? LINE_REQ_PRINTOUT : owner.m_nType, segment, tArrival);
  }
}

void CLateReplies::TakeOtherLine(const QByteArray& line, Clock::time_point tNow, bool bFramed)
{
  // The line is handed on as it came, so the printout decoder reads it as the indicator sent it.
  const QByteArray whole = bFramed ? LINE_STX + line + LINE_CR + LINE_LF : line + LINE_CR + LINE_LF;
  // A printout read on by the next exchange of the same indicator, its read having ended early,
  // is still that indicator's.
  const bool bAfterOwnPrintout = IsPrintoutLine(line) && m_last.m_nType == LINE_REQ_PRINTOUT &&
                                 m_last.m_nAddress == m_current.m_nAddress;
  const COwner owner = OwnerOfLine(line, bAfterOwnPrintout ? m_last : m_gaveUp, tNow);
  if (IsValidAddress(owner.m_nAddress))
    Collect(owner, IsPrintoutLine(line) ? LINE_REQ_PRINTOUT : owner.m_nType, whole, tNow);
  else
    Collect({}, LINE_REQ_LISTEN, whole, tNow);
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
  m_waiting.clear();
  m_printoutRun = {};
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
