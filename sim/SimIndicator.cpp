#include "sim/SimIndicator.h"

#include "sim/SimCodec.h"
#include "sim/SimLimitsCommand.h"

#include <cmath>

namespace {

constexpr char SIM_STX = '\x02';
// An indicator keeps this many unread printout records; older ones are lost, as in its memory.
constexpr std::size_t SIM_MAX_PRINTOUTS = 1000;
// Zero is accepted within this share of the capacity around the current zero.
constexpr double SIM_ZERO_RANGE = 0.02;
// Below minus this share of the capacity the display shows "underload".
constexpr double SIM_UNDERLOAD = 0.02;
// The Target key puts the limits this share below and above the net weight.
constexpr double SIM_TARGET_TOLERANCE = 0.02;
constexpr int SIM_MESSAGE_MS = 1500;
constexpr int SIM_ID_MS = 2000;

QByteArray Framed(const QByteArray& text)
{
  return SIM_STX + text + "\r\n";
}

} // namespace

CSimIndicator::CSimIndicator(int nAddress) : m_nAddress(nAddress) {}

std::optional<QByteArray> CSimIndicator::Answer(const QByteArray& command, Clock::time_point tNow)
{
  if (command == "?S")
    return StatusString(tNow) + "\r\n";
  if (command == "?I")
    return Framed(LimitsString());
  if (command == "?V")
    return Framed("RV-3100 V1.20");
  if (command == "Y") {
    QByteArray reply;
    for (const QByteArray& record : m_printouts)
      reply += record;
    m_printouts.clear();
    return reply;
  }
  if (command.size() == 3 && command.startsWith("VB") && command.at(2) >= '0' && command.at(2) <= '7')
    return PressKey(command.at(2) - '0', tNow);
  if (command.startsWith("!I")) {
    const std::optional<CSimLimitsCommand> limits = CSimLimitsCommand::Parse(command);
    if (!limits)
      return std::nullopt;
    SetLimits(limits->m_dUnderKg.value_or(m_dUnderKg), limits->m_dOverKg.value_or(m_dOverKg));
    if (limits->m_dTareKg)
      SetTare(*limits->m_dTareKg);
    return Framed(LimitsString());
  }
  return std::nullopt;
}

void CSimIndicator::SetLoad(double dKg, Clock::time_point tNow)
{
  m_dLoadFromKg = m_dLoadToKg = dKg;
  m_tRampStart = m_tRampEnd = tNow - std::chrono::milliseconds(m_nSettleMs);
}

void CSimIndicator::RampLoad(double dKg, int nMs, Clock::time_point tNow)
{
  m_dLoadFromKg = Load(tNow);
  m_dLoadToKg = dKg;
  m_tRampStart = tNow;
  m_tRampEnd = tNow + std::chrono::milliseconds(std::max(nMs, 0));
}

double CSimIndicator::Load(Clock::time_point tNow) const
{
  if (tNow >= m_tRampEnd)
    return m_dLoadToKg;
  if (tNow <= m_tRampStart)
    return m_dLoadFromKg;
  const double dShare = std::chrono::duration<double>(tNow - m_tRampStart) / (m_tRampEnd - m_tRampStart);
  return m_dLoadFromKg + (m_dLoadToKg - m_dLoadFromKg) * dShare;
}

bool CSimIndicator::IsMoving(Clock::time_point tNow) const
{
  return tNow < m_tRampEnd + std::chrono::milliseconds(m_nSettleMs);
}

bool CSimIndicator::SetUnit(SimUnit eUnit, int nDecimals)
{
  const int nMax = eUnit == SimUnit::LbOz ? 1 : 4;
  if (nDecimals < 0 || nDecimals > nMax)
    return false;
  m_eUnit = eUnit;
  m_anDecimals[static_cast<std::size_t>(eUnit)] = nDecimals;
  return true;
}

void CSimIndicator::SetTare(double dKg)
{
  m_dTareKg = dKg;
  m_bNet = dKg != 0.0;
}

void CSimIndicator::SetLimits(double dUnderKg, double dOverKg)
{
  m_dUnderKg = dUnderKg;
  m_dOverKg = dOverKg;
}

void CSimIndicator::QueuePrintout(Clock::time_point tNow)
{
  // The composite unit prints in pounds, with two decimals.
  const SimUnit eUnit = m_eUnit == SimUnit::LbOz ? SimUnit::Lb : m_eUnit;
  const int nDecimals = m_eUnit == SimUnit::LbOz ? 2 : m_anDecimals[static_cast<std::size_t>(m_eUnit)];
  if (m_printouts.size() >= SIM_MAX_PRINTOUTS)
    m_printouts.pop_front();
  m_printouts.push_back(CSimCodec::PrintoutLine(Gross(tNow), eUnit, nDecimals, 'G') +
                        CSimCodec::PrintoutLine(m_dTareKg, eUnit, nDecimals, 'T') +
                        CSimCodec::PrintoutLine(Net(tNow), eUnit, nDecimals, 'N'));
}

QByteArray CSimIndicator::StatusString(Clock::time_point tNow) const
{
  static constexpr quint8 SIM_UNIT_LAMPS[SIM_UNIT_COUNT] = {SIM_LAMP_KG, SIM_LAMP_G, SIM_LAMP_LB, SIM_LAMP_OZ,
                                                            SIM_LAMP_LB | SIM_LAMP_OZ};
  const int nDecimals = m_anDecimals[static_cast<std::size_t>(m_eUnit)];
  const SimUnit eDivisionUnit = m_eUnit == SimUnit::LbOz ? SimUnit::Oz : m_eUnit;
  const double dDivisionKg = CSimCodec::ToKg(std::pow(10.0, -nDecimals), eDivisionUnit);
  quint8 nLamps = SIM_UNIT_LAMPS[static_cast<std::size_t>(m_eUnit)];
  if (m_bNet)
    nLamps |= SIM_LAMP_NET;
  if (std::fabs(Gross(tNow)) < dDivisionKg / 4)
    nLamps |= SIM_LAMP_ZERO;
  if (IsMoving(tNow))
    nLamps |= SIM_LAMP_MOTION;
  // Lit by the net weight in display divisions, not by the display text, so that the lamp does not
  // go dark when the digits overflow into "underload" in a finer unit.
  if (std::llround(CSimCodec::FromKg(Net(tNow), eDivisionUnit) * std::pow(10.0, nDecimals)) < 0)
    nLamps |= SIM_LAMP_NEGATIVE;
  return CSimCodec::StatusString(nLamps, DisplayPattern(tNow), CheckLamps(tNow));
}

QByteArray CSimIndicator::LimitsString() const
{
  // Gram limits carry one decimal that is always 0, in the long fields that make room for it; the
  // composite unit needs the long fields too.
  int nDecimals = m_anDecimals[static_cast<std::size_t>(m_eUnit)];
  if (m_eUnit == SimUnit::G)
    nDecimals = 1;
  const auto Whole = [this](double dKg) {
    return m_eUnit == SimUnit::G ? std::round(dKg * 1000.0) / 1000.0 : dKg;
  };
  return CSimCodec::LimitsString(Whole(m_dUnderKg), Whole(m_dOverKg), Whole(m_dTareKg), m_eUnit, nDecimals,
                                 m_bLongLimits || m_eUnit == SimUnit::LbOz || m_eUnit == SimUnit::G);
}

double CSimIndicator::Gross(Clock::time_point tNow) const
{
  return Load(tNow) - m_dZeroKg;
}

double CSimIndicator::Net(Clock::time_point tNow) const
{
  return m_bNet ? Gross(tNow) - m_dTareKg : Gross(tNow);
}

QByteArray CSimIndicator::DisplayPattern(Clock::time_point tNow) const
{
  if (!m_forcedPattern.isEmpty())
    return m_forcedPattern;
  if (!m_messagePattern.isEmpty() && tNow < m_tMessageEnd)
    return m_messagePattern;
  const double dGross = Gross(tNow);
  if (dGross > m_dCapacityKg)
    return CSimCodec::MessagePattern(QStringLiteral("overload"));
  if (dGross < -SIM_UNDERLOAD * m_dCapacityKg)
    return CSimCodec::MessagePattern(QStringLiteral("underload"));
  const double dNet = Net(tNow);
  const QString strText =
      CSimCodec::DisplayText(dNet, m_eUnit, m_anDecimals[static_cast<std::size_t>(m_eUnit)]);
  if (strText.isEmpty())
    return CSimCodec::MessagePattern(dNet < 0.0 ? QStringLiteral("underload") : QStringLiteral("overload"));
  return CSimCodec::EncodeDisplay(strText);
}

quint8 CSimIndicator::CheckLamps(Clock::time_point tNow) const
{
  if (m_dUnderKg == 0.0 && m_dOverKg == 0.0)
    return 0;
  // Compared in display divisions, so that a weight shown equal to a limit is accepted.
  const SimUnit eUnit = m_eUnit == SimUnit::LbOz ? SimUnit::Oz : m_eUnit;
  const double dScale = std::pow(10.0, m_anDecimals[static_cast<std::size_t>(m_eUnit)]);
  const auto Divisions = [&](double dKg) { return std::llround(CSimCodec::FromKg(dKg, eUnit) * dScale); };
  const long long nNet = Divisions(Net(tNow));
  const long long nUnder = Divisions(m_dUnderKg);
  const long long nOver = Divisions(m_dOverKg);
  // The outer lamps light beyond the tolerance, half the distance between the limits.
  const long long nBand = std::max((nOver - nUnder) / 2, 1LL);
  quint8 nLamp = SIM_CHECK_OVER2;
  if (nNet < nUnder - nBand)
    nLamp = SIM_CHECK_UNDER2;
  else if (nNet < nUnder)
    nLamp = SIM_CHECK_UNDER;
  else if (nNet <= nOver)
    nLamp = SIM_CHECK_ACCEPT;
  else if (nNet <= nOver + nBand)
    nLamp = SIM_CHECK_OVER;
  return SIM_CHECK_ACTIVE | nLamp;
}

QByteArray CSimIndicator::PressKey(int nKey, Clock::time_point tNow)
{
  const bool bMoving = IsMoving(tNow);
  const double dNet = Net(tNow);
  switch (nKey) {
  case 0: // Target: limits around the weight now, or checking off on an empty platform.
    if (dNet > 0.0)
      SetLimits(dNet * (1.0 - SIM_TARGET_TOLERANCE), dNet * (1.0 + SIM_TARGET_TOLERANCE));
    else
      SetLimits(0.0, 0.0);
    break;
  case 1: // Print: only a stable weight is recorded.
    if (!bMoving)
      QueuePrintout(tNow);
    break;
  case 2: { // Zero: only a stable weight near zero.
    const double dGross = Gross(tNow);
    if (!bMoving && std::fabs(dGross) <= SIM_ZERO_RANGE * m_dCapacityKg)
      m_dZeroKg += dGross;
    else
      ShowMessage(CSimCodec::MessagePattern(QStringLiteral("err zs")), SIM_MESSAGE_MS, tNow);
    break;
  }
  case 3: // Over: the weight now becomes the upper limit.
    m_dOverKg = dNet;
    break;
  case 4: // Id: the display shows the bus address for a moment.
    ShowMessage(CSimCodec::EncodeDisplay(QStringLiteral("ID  %1").arg(m_nAddress, 2, 10, QLatin1Char('0'))),
                SIM_ID_MS, tNow);
    break;
  case 5: // Tare: a stable gross becomes the tare; on an empty platform the tare is cleared.
    if (!bMoving)
      SetTare(Gross(tNow) > 0.0 ? Gross(tNow) : 0.0);
    break;
  case 6: // Unit: the next of the five units.
    m_eUnit = static_cast<SimUnit>((static_cast<int>(m_eUnit) + 1) % SIM_UNIT_COUNT);
    break;
  case 7: // Under: the weight now becomes the lower limit.
    m_dUnderKg = dNet;
    break;
  default:
    break;
  }
  return Framed("VB" + QByteArray::number(nKey));
}

void CSimIndicator::ShowMessage(const QByteArray& pattern, int nMs, Clock::time_point tNow)
{
  m_messagePattern = pattern;
  m_tMessageEnd = tNow + std::chrono::milliseconds(nMs);
}
