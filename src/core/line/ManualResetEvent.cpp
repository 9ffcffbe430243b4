#include "line/ManualResetEvent.h"

#include <chrono>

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

bool CManualResetEvent::WaitFor(int nMs) const
{
  std::unique_lock lock(m_mutex);
  return m_cond.wait_for(lock, std::chrono::milliseconds(nMs), [this] { return m_bSignalled; });
}
