#include "core/line/LateReplies.h"

#include "core/line/RequestText.h"

#include <utility>

namespace {

constexpr qsizetype LATE_STATUS_LENGTH = 20;
constexpr qsizetype LATE_LIMITS_SHORT_LENGTH = 29;
constexpr qsizetype LATE_LIMITS_LONG_LENGTH = 32;

bool IsPrintoutLine(QByteArrayView line)
{
  if (line.size() < 2)
    return false;
  const char chTag = line[line.size() - 2];
  return chTag == 'G' || chTag == 'T' || chTag == 'N';
}

bool IsValidAddress(qint32 nAddress)
{
  return nAddress >= 1 && nAddress < 100;
}

} // namespace

bool CLateReplies::IsOtherReply(qint32 nType, QByteArrayView line)
{
  const bool bLimitsShape = line.size() == LATE_LIMITS_SHORT_LENGTH || line.size() == LATE_LIMITS_LONG_LENGTH;
  if (nType == LINE_REQ_STATUS)
    return IsPrintoutLine(line) || bLimitsShape;
  if (nType == LINE_REQ_LIMITS)
    return IsPrintoutLine(line) || line.size() == LATE_STATUS_LENGTH;
  return false;
}

void CLateReplies::OnExchangeEnded(qint32 nAddress, qint32 nType, bool bGaveUp)
{
  m_nOwnerAddress = bGaveUp ? nAddress : -1;
  m_nOwnerType = bGaveUp ? nType : 0;
  if (nType == LINE_REQ_PRINTOUT)
    m_nPrintoutOwner = bGaveUp ? nAddress : -1;
}

bool CLateReplies::NeedsGuard(qint32 nAddress, bool bGaveUp) const
{
  return bGaveUp && IsValidAddress(nAddress) && m_seenLate.test(static_cast<size_t>(nAddress));
}

void CLateReplies::TakeStray(const QByteArray& bytes)
{
  if (bytes.isEmpty())
    return;
  if (IsValidAddress(m_nOwnerAddress))
    Collect(m_nOwnerAddress, m_nOwnerType, bytes);
  else
    Collect(-1, LINE_REQ_LISTEN, bytes);
}

void CLateReplies::TakeOtherLine(const QByteArray& line)
{
  // The line is handed on framed as it came, so the printout decoder reads it as the indicator sent it.
  const QByteArray framed = LINE_STX + line + LINE_CR + LINE_LF;
  if (IsPrintoutLine(line) && IsValidAddress(m_nPrintoutOwner))
    Collect(m_nPrintoutOwner, LINE_REQ_PRINTOUT, framed);
  else if (IsValidAddress(m_nOwnerAddress))
    Collect(m_nOwnerAddress, m_nOwnerType, framed);
  else
    Collect(-1, LINE_REQ_LISTEN, framed);
}

QByteArray CLateReplies::TakeOtherLines(qint32 nType, const QByteArray& reply)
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
      TakeOtherLine(line);
    else
      own += reply.mid(nStx, nEnd - nStx);
    nPos = nEnd;
  }
  return own;
}

void CLateReplies::OnSend()
{
  m_nOwnerAddress = -1;
  m_nOwnerType = 0;
}

std::vector<CLineRequest> CLateReplies::TakeCollected()
{
  return std::exchange(m_collected, {});
}

void CLateReplies::Reset()
{
  m_nOwnerAddress = -1;
  m_nOwnerType = 0;
  m_nPrintoutOwner = -1;
  m_collected.clear();
}

void CLateReplies::Collect(qint32 nAddress, qint32 nType, const QByteArray& bytes)
{
  if (IsValidAddress(nAddress))
    m_seenLate.set(static_cast<size_t>(nAddress));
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
