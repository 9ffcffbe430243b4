#include "sim/SimLimitsCommand.h"

#include "sim/SimCodec.h"

#include <QList>

namespace {

// A number of digits with at most one point, after leading zeros and an optional minus sign
// (a negative value comes as "000-3.0" since the sender pads the text in front).
std::optional<double> ParseNumber(const QByteArray& text)
{
  qsizetype nPos = 0;
  while (nPos < text.size() && text.at(nPos) == '0')
    ++nPos;
  const bool bLeadingZeros = nPos > 0;
  const bool bNegative = nPos < text.size() && text.at(nPos) == '-';
  if (bNegative)
    ++nPos;
  const QByteArray digits = text.mid(nPos);
  int nPoints = 0;
  int nDigits = 0;
  for (char c : digits) {
    if (c == '.')
      ++nPoints;
    else if (c >= '0' && c <= '9')
      ++nDigits;
    else
      return std::nullopt;
  }
  if (nPoints > 1 || (nDigits == 0 && (bNegative || !bLeadingZeros)))
    return std::nullopt;
  const double dValue = nDigits == 0 ? 0.0 : digits.toDouble();
  return bNegative ? -dValue : dValue;
}

// One field in kilograms; an empty field is a value left out, any other text that is no number
// fails the whole command.
bool ParseField(const QByteArray& field, SimUnit eUnit, std::optional<double>& dKg)
{
  dKg.reset();
  if (field.isEmpty())
    return true;
  if (eUnit == SimUnit::LbOz) {
    const QList<QByteArray> parts = field.split(' ');
    if (parts.size() != 2)
      return false;
    const std::optional<double> dPounds = ParseNumber(parts.at(0));
    const std::optional<double> dOunces = ParseNumber(parts.at(1));
    if (!dPounds || !dOunces || *dPounds != static_cast<double>(static_cast<qint64>(*dPounds)))
      return false;
    const double dLb = *dPounds < 0.0 ? *dPounds - *dOunces / 16.0 : *dPounds + *dOunces / 16.0;
    dKg = CSimCodec::ToKg(dLb, SimUnit::LbOz);
    return true;
  }
  const std::optional<double> dValue = ParseNumber(field);
  if (!dValue)
    return false;
  dKg = CSimCodec::ToKg(*dValue, eUnit);
  return true;
}

} // namespace

std::optional<CSimLimitsCommand> CSimLimitsCommand::Parse(const QByteArray& command)
{
  const QList<QByteArray> parts = command.split(',');
  if (parts.size() != 5 || parts.at(0) != "!I000" || parts.at(4).size() != 1)
    return std::nullopt;
  CSimLimitsCommand result;
  bool bKnownUnit = false;
  for (int nUnit = 0; nUnit < SIM_UNIT_COUNT; ++nUnit) {
    if (CSimCodec::UnitLetter(static_cast<SimUnit>(nUnit)) == parts.at(4).at(0)) {
      result.m_eUnit = static_cast<SimUnit>(nUnit);
      bKnownUnit = true;
    }
  }
  if (!bKnownUnit || !ParseField(parts.at(1), result.m_eUnit, result.m_dUnderKg) ||
      !ParseField(parts.at(2), result.m_eUnit, result.m_dOverKg) ||
      !ParseField(parts.at(3), result.m_eUnit, result.m_dTareKg))
    return std::nullopt;
  return result;
}
