#pragma once

#include <QString>

class CScale;
class CWeightValue;

// The texts of the four limit strips for one scale record: each value's number text, a blank and
// its unit text, the tare after "Tare: ". All four are empty unless the upper limit, the lower
// limit and the tare are all valid.
class CLimitStripTexts
{
public:
  static CLimitStripTexts FromScale(const CScale& scale);
  // The middle of the two limits, as a copy of the upper limit. A pounds-and-ounces value is the
  // middle of the two whole weights, rounded to the upper limit's decimals, with fewer than 16
  // ounces.
  static CWeightValue AcceptValue(const CWeightValue& lower, const CWeightValue& upper);

  QString m_strLower;
  QString m_strAccept;
  QString m_strUpper;
  QString m_strTare;
};
