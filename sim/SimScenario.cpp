#include "sim/SimScenario.h"

#include <cmath>

namespace {

constexpr int SIM_SETTLE_STEPS = 3;
// The weight counts as moving this long after it stopped changing.
constexpr int SIM_SETTLE_MS = 300;
constexpr int SIM_SETTLE_STEP_MS = 250;
constexpr int SIM_PRINTED_MS = 1200;
constexpr int SIM_EMPTYING_MS = 1500;
// The fill weight misses the nominal by up to this share, so the check bar shows every lamp.
constexpr double SIM_FILL_SPREAD = 0.08;
constexpr double SIM_LIMIT_TOLERANCE = 0.03;
// Placing the container takes this long; it is tared once it has settled.
constexpr int SIM_CONTAINER_MS = 600;

int Between(std::mt19937& random, int nLow, int nHigh)
{
  return std::uniform_int_distribution<int>(nLow, nHigh)(random);
}

} // namespace

CSimScenario::CSimScenario(int nAddress, double dSpeed, std::mt19937& random, CSimIndicator& indicator,
                           CSimIndicator::Clock::time_point tNow)
    : m_dSpeed(dSpeed > 0.0 ? dSpeed : 1.0),
      m_dNominalKg(std::round(indicator.Capacity() * (0.05 + 0.01 * (nAddress % 40)))),
      m_dContainerKg(nAddress % 2 == 1 ? m_dNominalKg * (0.15 + 0.02 * (nAddress % 5)) : 0.0),
      m_nEmptyMs(1500 + 97 * (nAddress % 23)), m_nFillMs(2000 + 131 * (nAddress % 31)),
      m_nStableMs(1500 + 71 * (nAddress % 19))
{
  indicator.SetSettleTime(static_cast<int>(SIM_SETTLE_MS / m_dSpeed));
  indicator.SetLimits(m_dNominalKg * (1.0 - SIM_LIMIT_TOLERANCE), m_dNominalKg * (1.0 + SIM_LIMIT_TOLERANCE));
  // Start each indicator somewhere else in its first empty phase, so the panels do not move together.
  Enter(Phase::Empty, indicator, random, tNow);
  m_tNext -= Duration(Between(random, 0, m_nEmptyMs / 2));
}

void CSimScenario::Step(CSimIndicator& indicator, std::mt19937& random, CSimIndicator::Clock::time_point tNow)
{
  while (tNow >= m_tNext) {
    const CSimIndicator::Clock::time_point tDue = m_tNext;
    switch (m_ePhase) {
    case Phase::Empty:
      Enter(m_dContainerKg > 0.0 ? Phase::Container : Phase::Filling, indicator, random, tDue);
      break;
    case Phase::Container:
      Enter(Phase::Filling, indicator, random, tDue);
      break;
    case Phase::Filling:
      Enter(Phase::Settling, indicator, random, tDue);
      break;
    case Phase::Settling:
      if (m_nSettleStep < SIM_SETTLE_STEPS)
        Enter(Phase::Settling, indicator, random, tDue);
      else
        Enter(Phase::Stable, indicator, random, tDue);
      break;
    case Phase::Stable:
      Enter(Phase::Printed, indicator, random, tDue);
      break;
    case Phase::Printed:
      Enter(Phase::Emptying, indicator, random, tDue);
      break;
    case Phase::Emptying:
      Enter(Phase::Empty, indicator, random, tDue);
      break;
    }
  }
}

void CSimScenario::Enter(Phase ePhase, CSimIndicator& indicator, std::mt19937& random,
                         CSimIndicator::Clock::time_point tNow)
{
  std::chrono::milliseconds duration{0};
  switch (ePhase) {
  case Phase::Empty:
    indicator.SetLoad(0.0, tNow);
    // The operator clears the container's tare on the empty platform, as the Tare key does there.
    if (m_dContainerKg > 0.0)
      indicator.Answer("VB5", tNow);
    duration = Duration(m_nEmptyMs);
    break;
  case Phase::Container:
    duration = Duration(SIM_CONTAINER_MS);
    indicator.RampLoad(m_dContainerKg, static_cast<int>(duration.count()), tNow);
    // Long enough for the weight to settle, so that the Tare key takes it.
    duration += 2 * Duration(SIM_SETTLE_MS);
    break;
  case Phase::Filling: {
    if (m_dContainerKg > 0.0)
      indicator.Answer("VB5", tNow);
    const double dSpread = std::uniform_real_distribution<double>(-SIM_FILL_SPREAD, SIM_FILL_SPREAD)(random);
    m_dFillKg = m_dNominalKg * (1.0 + dSpread);
    m_nSettleStep = 0;
    duration = Duration(m_nFillMs);
    // Filling overshoots a little; settling swings back in smaller steps.
    indicator.RampLoad(OnPlatform(m_dFillKg * 1.03), static_cast<int>(duration.count()), tNow);
    break;
  }
  case Phase::Settling: {
    ++m_nSettleStep;
    const double dSwing = 0.03 / (1 << m_nSettleStep) * (m_nSettleStep % 2 == 0 ? 1.0 : -1.0);
    duration = Duration(SIM_SETTLE_STEP_MS);
    const double dTarget = m_nSettleStep == SIM_SETTLE_STEPS ? m_dFillKg : m_dFillKg * (1.0 + dSwing);
    indicator.RampLoad(OnPlatform(dTarget), static_cast<int>(duration.count()), tNow);
    break;
  }
  case Phase::Stable:
    duration = Duration(m_nStableMs);
    break;
  case Phase::Printed:
    indicator.QueuePrintout(tNow);
    duration = Duration(SIM_PRINTED_MS);
    break;
  case Phase::Emptying:
    duration = Duration(SIM_EMPTYING_MS);
    indicator.RampLoad(0.0, static_cast<int>(duration.count()), tNow);
    break;
  }
  m_ePhase = ePhase;
  m_tNext = tNow + std::max(duration, std::chrono::milliseconds(1));
}

std::chrono::milliseconds CSimScenario::Duration(int nBaseMs) const
{
  return std::chrono::milliseconds(static_cast<long long>(nBaseMs / m_dSpeed));
}
