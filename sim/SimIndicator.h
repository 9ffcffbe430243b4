#pragma once

// One simulated indicator: its weight model, its keys and its answers to the protocol's
// commands. Not thread-safe by itself: the bus calls it under its own lock. Times are passed in
// so that the model is a function of the clock the bus reads.

#include "sim/SimFaults.h"
#include "sim/SimUnit.h"

#include <QByteArray>
#include <array>
#include <chrono>
#include <deque>
#include <optional>

class CSimIndicator
{
public:
  using Clock = std::chrono::steady_clock;

  explicit CSimIndicator(int nAddress);

  int Address() const { return m_nAddress; }

  // The reply to one command (without address and CR LF), or nullopt when the indicator does not
  // answer it. An empty reply means it answers with nothing (a "Y" with no records).
  std::optional<QByteArray> Answer(const QByteArray& command, Clock::time_point tNow);

  void SetLoad(double dKg, Clock::time_point tNow);
  void RampLoad(double dKg, int nMs, Clock::time_point tNow);
  double Load(Clock::time_point tNow) const;
  bool IsMoving(Clock::time_point tNow) const;
  void SetSettleTime(int nMs) { m_nSettleMs = nMs; }
  void SetCapacity(double dKg) { m_dCapacityKg = dKg; }
  double Capacity() const { return m_dCapacityKg; }
  // False for a count of decimals the unit cannot show.
  bool SetUnit(SimUnit eUnit, int nDecimals);
  SimUnit Unit() const { return m_eUnit; }
  void SetTare(double dKg);
  void SetLimits(double dUnderKg, double dOverKg);
  void SetLongLimits(bool bLong) { m_bLongLimits = bLong; }
  void QueuePrintout(Clock::time_point tNow);
  void ForceDisplay(const QByteArray& pattern) { m_forcedPattern = pattern.toUpper(); }

  QByteArray StatusString(Clock::time_point tNow) const;
  QByteArray LimitsString() const;

  CSimFaults m_faults;
  // When m_faults were set, the start of their silent periods.
  Clock::time_point m_tFaultsSet = Clock::now();
  // When the next unsolicited line is due.
  Clock::time_point m_tNextUnsolicited;

private:
  double Gross(Clock::time_point tNow) const;
  double Net(Clock::time_point tNow) const;
  QByteArray DisplayPattern(Clock::time_point tNow) const;
  quint8 CheckLamps(Clock::time_point tNow) const;
  QByteArray PressKey(int nKey, Clock::time_point tNow);
  void ShowMessage(const QByteArray& pattern, int nMs, Clock::time_point tNow);

  int m_nAddress;
  // The load moves linearly from m_dLoadFromKg at m_tRampStart to m_dLoadToKg at m_tRampEnd.
  double m_dLoadFromKg = 0.0;
  double m_dLoadToKg = 0.0;
  Clock::time_point m_tRampStart;
  Clock::time_point m_tRampEnd;
  int m_nSettleMs = 300;
  double m_dZeroKg = 0.0;
  double m_dTareKg = 0.0;
  bool m_bNet = false;
  double m_dCapacityKg = 3000.0;
  SimUnit m_eUnit = SimUnit::Kg;
  std::array<int, SIM_UNIT_COUNT> m_anDecimals = {2, 0, 2, 1, 1};
  double m_dUnderKg = 0.0;
  double m_dOverKg = 0.0;
  bool m_bLongLimits = false;
  QByteArray m_forcedPattern;
  QByteArray m_messagePattern;
  Clock::time_point m_tMessageEnd;
  std::deque<QByteArray> m_printouts;
};
