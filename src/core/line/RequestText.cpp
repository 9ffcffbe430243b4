#include "core/line/RequestText.h"

#include "core/weight/WeightValue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr int LINE_LIMIT_FIELD_WIDTH = 7;
constexpr int LINE_MAX_FIXED_DECIMALS = 6;

// One field of the set-limits command, formatted for nUnit rather than for the value's own unit.
QByteArray LimitField(const CWeightValue& value, quint8 nUnit, int nLimitDecimals)
{
  switch (nUnit) {
  case WEIGHT_UNIT_KG:
  case WEIGHT_UNIT_LB:
    return FormatFixed(value.m_dValue, LINE_LIMIT_FIELD_WIDTH, nLimitDecimals);
  case WEIGHT_UNIT_G: {
    QByteArray strField = FormatFixed(value.m_dValue, LINE_LIMIT_FIELD_WIDTH, nLimitDecimals);
    if (!strField.isEmpty())
      strField[LINE_LIMIT_FIELD_WIDTH - 1] = '0';
    return strField;
  }
  case WEIGHT_UNIT_LB_OZ:
    return '0' + QByteArray::number(std::clamp(value.m_nPounds, 0, 99)).rightJustified(2, '0') + " 00.0";
  default:
    return {};
  }
}

} // namespace

QByteArray RequestFrame(int nAddress, const QByteArray& strCommand)
{
  if (nAddress < 0)
    return strCommand;
  return LINE_SOH + QByteArray::number(nAddress).rightJustified(2, '0') + strCommand;
}

QByteArray RequestWireBytes(const QByteArray& strFrame)
{
  return strFrame.trimmed() + "\r\n";
}

QByteArray FormatFixed(double dValue, int nWidth, int nDecimals)
{
  if (!std::isfinite(dValue) || nDecimals < 0 || nDecimals > LINE_MAX_FIXED_DECIMALS)
    return {};
  // Six decimals as "%lf" gives them; to_chars keeps the point a point whatever the locale.
  // The largest double has 309 integer digits.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), dValue,
                                    std::chars_format::fixed, LINE_MAX_FIXED_DECIMALS);
  const QByteArray strPrinted(buffer.data(), result.ptr - buffer.data());
  const qsizetype nPoint = strPrinted.indexOf('.');
  if (nPoint > nWidth || (nPoint == nWidth && nDecimals > 0))
    return {};

  const bool bNegative = strPrinted.startsWith('-');
  QByteArray strDigits = strPrinted.sliced(bNegative ? 1 : 0, nPoint - (bNegative ? 1 : 0));
  if (nDecimals > 0)
    strDigits += strPrinted.sliced(nPoint, 1 + nDecimals);
  // The zeros go after the sign, so a negative limit reads "-0012.5" and not "00-12.5".
  const qsizetype nDigitsWidth = std::max<qsizetype>(nWidth - (bNegative ? 1 : 0), 0);
  return (bNegative ? QByteArray("-") : QByteArray()) + strDigits.rightJustified(nDigitsWidth, '0');
}

QByteArray SetLimitsCommand(const CWeightValue& over, const CWeightValue& under, const CWeightValue& tare,
                            int nLimitDecimals)
{
  static constexpr std::array<char, 5> unitLetters = {'K', 'G', 'L', 'O', 'Z'};
  if (over.m_nUnit >= unitLetters.size())
    return {};
  // The over value's unit stands for all three, whatever units under and tare carry.
  const quint8 nUnit = over.m_nUnit;
  return "!I000," + LimitField(under, nUnit, nLimitDecimals) + ',' + LimitField(over, nUnit, nLimitDecimals) +
         ',' + LimitField(tare, nUnit, nLimitDecimals) + ',' + unitLetters[nUnit];
}
