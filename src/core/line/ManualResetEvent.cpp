/*
 * A flag guarded by a mutex, with a condition variable for the waiters. Waits test the flag
 * itself, so a Set that came first is not missed and a spurious wake-up releases nobody.
 */
#include "core/line/ManualResetEvent.h"

CManualResetEvent::CManualResetEvent(bool bSignalled) : m_bSignalled(bSignalled) {}

void CManualResetEvent::Set()
{
  {
    std::lock_guard lock(m_mutex);
    m_bSignalled = true;
  }
  m_cond.notify_all();
}

void CManualResetEvent::Reset()
{
  std::lock_guard lock(m_mutex);
  m_bSignalled = false;
}

bool CManualResetEvent::IsSet() const
{
  std::lock_guard lock(m_mutex);
  return m_bSignalled;
}

void CManualResetEvent::Wait() const
{
  std::unique_lock lock(m_mutex);
  m_cond.wait(lock, [this] { return m_bSignalled; });
}

bool CManualResetEvent::WaitUntil(std::chrono::steady_clock::time_point tDeadline) const
{
  std::unique_lock lock(m_mutex);
  // Returns the flag's value, so a Set seen right at the deadline still counts.
  return m_cond.wait_until(lock, tDeadline, [this] { return m_bSignalled; });
}
