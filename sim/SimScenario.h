#pragma once

// An endless weighing cycle for one indicator: empty, filling, settling, stable, printed,
// emptied. Each address gets its own timings and fill weights, drawn once from the random source.
// Odd addresses fill a container: it is placed and tared before filling, taken off with its load,
// and the tare is cleared on the empty platform, so their printouts carry a tare.

#include "sim/SimIndicator.h"

#include <random>

class CSimScenario
{
public:
  // dSpeed > 1 runs the cycle that many times faster.
  CSimScenario(int nAddress, double dSpeed, std::mt19937& random, CSimIndicator& indicator,
               CSimIndicator::Clock::time_point tNow);

  // Moves the cycle on to the phase due at tNow, acting on the indicator at each change.
  void Step(CSimIndicator& indicator, std::mt19937& random, CSimIndicator::Clock::time_point tNow);

  // When the next phase change is due.
  CSimIndicator::Clock::time_point NextChange() const { return m_tNext; }

private:
  enum class Phase { Empty, Container, Filling, Settling, Stable, Printed, Emptying };

  void Enter(Phase ePhase, CSimIndicator& indicator, std::mt19937& random,
             CSimIndicator::Clock::time_point tNow);
  std::chrono::milliseconds Duration(int nBaseMs) const;
  // Container and fill together, for a fill weight in kilograms.
  double OnPlatform(double dFillKg) const { return m_dContainerKg + dFillKg; }

  double m_dSpeed;
  // Fill weight in kilograms around which this indicator's limits are set.
  double m_dNominalKg;
  // The container's weight in kilograms, 0 for a cycle without one.
  double m_dContainerKg;
  // Base phase lengths in milliseconds, different for each address.
  int m_nEmptyMs;
  int m_nFillMs;
  int m_nStableMs;
  double m_dFillKg = 0.0;
  Phase m_ePhase = Phase::Empty;
  int m_nSettleStep = 0;
  CSimIndicator::Clock::time_point m_tNext;
};
