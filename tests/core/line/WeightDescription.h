#pragma once

#include "core/weight/WeightValue.h"

#include <QString>

// A decoded weight as a short text, so that tables of replies can name what they must give:
// "12.5 kg d1" (number, unit, decimals), "12+5.3 lb/oz d1" (pounds + ounces), "invalid" for a value
// whose valid flag is clear, and "empty" for a value in its reset state.
inline QString DescribeWeight(const CWeightValue& value)
{
  if (!value.m_bValid) {
    const bool bEmpty = value.m_nUnit == WEIGHT_UNIT_NONE && value.m_dValue == -1.0 && value.m_nPounds == 0 &&
                        value.m_nDecimals == 255 && value.m_strNumber.isEmpty() && value.m_strUnit.isEmpty();
    return bEmpty ? QStringLiteral("empty") : QStringLiteral("invalid");
  }
  QString strNumber = QString::number(value.m_dValue, 'g', 12);
  if (value.m_nUnit == WEIGHT_UNIT_LB_OZ)
    strNumber.prepend(QString::number(value.m_nPounds) + u'+');
  return QStringLiteral("%1 %2 d%3")
      .arg(strNumber, CWeightValue::UnitText(value.m_nUnit))
      .arg(value.m_nDecimals);
}
