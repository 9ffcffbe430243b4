/*
 * Default behaviour for transports: notices queue up until taken, and waiting for bytes is done by
 * polling.
 */
#include "core/line/LineTransport.h"

#include <chrono>
#include <thread>
#include <utility>

std::vector<CLineTransport::CNotice> CLineTransport::TakeNotices()
{
  return std::exchange(m_notices, {});
}

void CLineTransport::Notify(int nKind, const QString& strText)
{
  m_notices.push_back({nKind, strText});
}

QString CLineTransport::GetErrorText() const
{
  return QString();
}

bool CLineTransport::WaitReadable(int nTimeoutMs)
{
  if (!IsOpen())
    return false;
  using Clock = std::chrono::steady_clock;
  // A negative timeout counts as 0, which still asks BytesWaiting once.
  const Clock::time_point tEnd = Clock::now() + std::chrono::milliseconds(qMax(nTimeoutMs, 0));
  for (;;) {
    const qint64 nWaiting = BytesWaiting();
    // A failed device's -1 also ends the wait here, as false, instead of polling until the
    // deadline.
    if (nWaiting != 0)
      return nWaiting > 0;
    const Clock::time_point tNow = Clock::now();
    if (tNow >= tEnd)
      return false;
    std::this_thread::sleep_for(qMin<Clock::duration>(tEnd - tNow, std::chrono::milliseconds(1)));
  }
}
