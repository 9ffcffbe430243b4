#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// An event that stays signalled until it is reset, for threads that wait for another to finish.
class CManualResetEvent
{
public:
  explicit CManualResetEvent(bool bSignalled = false);
  CManualResetEvent(const CManualResetEvent&) = delete;
  CManualResetEvent& operator=(const CManualResetEvent&) = delete;

  // Signals the event and wakes every waiter.
  void Set();
  void Reset();
  bool IsSet() const;
  // Returns once the event is signalled.
  void Wait() const;
  // True when the event is signalled before tDeadline, false once it has passed.
  bool WaitUntil(std::chrono::steady_clock::time_point tDeadline) const;

private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_cond;
  bool m_bSignalled;
};
