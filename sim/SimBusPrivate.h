#pragma once

// The state behind CSimBus and its thread. Every member is guarded by m_mutex except the thread
// handle and the wake pipe, which only Start and Stop touch, under m_lifeMutex.

#include "sim/SimFaults.h"
#include "sim/SimIndicator.h"
#include "sim/SimPort.h"
#include "sim/SimRequest.h"
#include "sim/SimScenario.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

inline constexpr int SIM_MAX_ADDRESS = 99;

// A logged request with the sequence number that its pending reply refers to.
class CSimLogEntry
{
public:
  qint64 m_nSeq = 0;
  CSimRequest m_request;
};

// Bytes waiting for their turn on the line.
class CSimTransmission
{
public:
  CSimIndicator::Clock::time_point m_tStart;
  QByteArray m_bytes;
  // The request answered, or -1 for an unsolicited line.
  qint64 m_nSeq = -1;
  qsizetype m_nSent = 0;
  bool m_bBegun = false;
  CSimIndicator::Clock::time_point m_tBegun;
};

class CSimBusPrivate
{
public:
  using Clock = CSimIndicator::Clock;

  CSimBusPrivate();
  ~CSimBusPrivate();
  CSimBusPrivate(const CSimBusPrivate&) = delete;
  CSimBusPrivate& operator=(const CSimBusPrivate&) = delete;

  // Starts the bus thread unless it runs; Stop ends it and waits for it. Shutdown also closes
  // the transport. Callers hold m_lifeMutex, so that opening and closing never overlap.
  void Start();
  void Stop();
  void Shutdown();
  // Makes the thread look at the state again before its poll times out.
  void Wake();
  // Forgets every reply not yet sent, marking its request done.
  void DropTransmissions();

  // Runs fn on the indicator at nAddress under the lock; false when there is none.
  template <typename Fn> bool With(int nAddress, Fn fn)
  {
    std::lock_guard lock(m_mutex);
    if (nAddress < 1 || nAddress > SIM_MAX_ADDRESS || !m_apIndicators[nAddress])
      return false;
    fn(*m_apIndicators[nAddress], Clock::now());
    Wake();
    return true;
  }

  std::mutex m_lifeMutex;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_cvLog;
  CSimPort m_port;
  bool m_bHungUp = false;
  Clock::time_point m_tReopen;
  int m_nTurnaroundMs = 2;
  int m_nBaud = 9600;
  char m_cParity = 'N';
  bool m_bPacing = false;
  // Since when the line has taken less than it was given, while it does.
  bool m_bRefusing = false;
  Clock::time_point m_tRefusingSince;
  std::mt19937 m_random;
  std::array<std::unique_ptr<CSimIndicator>, SIM_MAX_ADDRESS + 1> m_apIndicators;
  std::array<std::unique_ptr<CSimScenario>, SIM_MAX_ADDRESS + 1> m_apScenarios;
  QByteArray m_rxLine;
  bool m_bRxOverflow = false;
  std::deque<CSimLogEntry> m_log;
  // The index callers see for the front of the log, and the sequence number of the next entry.
  qint64 m_nLogBase = 0;
  qint64 m_nNextSeq = 0;
  std::deque<CSimTransmission> m_out;
  std::function<void(const CSimRequest&)> m_fnObserver;

private:
  void Run();
  // One round of the thread's work under the lock; returns when it wants to run again.
  Clock::time_point Service(Clock::time_point tNow);
  void Transmit(Clock::time_point tNow, Clock::time_point& tNext);
  void Feed(const QByteArray& bytes, Clock::time_point tNow);
  void HandleLine(const QByteArray& line, Clock::time_point tNow);
  CSimIndicator* Target(int nAddress);
  void ApplyFaults(const CSimFaults& faults, std::optional<QByteArray>& reply);
  void Schedule(CSimTransmission transmission);
  void MarkDone(qint64 nSeq);
  void Log(CSimRequest request, qint64 nSeq);
  Clock::duration ByteTime() const;

  std::thread m_thread;
  bool m_bStop = false;
  int m_anWake[2] = {-1, -1};
};
