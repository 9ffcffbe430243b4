/*
 * Turns a scale's limits and tare into display texts, working out the accept value between the
 * limits on the way. Pounds-and-ounces weights are averaged in ounces and split again.
 */
#include "gui/display/LimitStripTexts.h"

#include "core/doc/Scale.h"
#include "core/weight/WeightValue.h"
#include "gui/app/GuiStrings.h"

#include <cmath>

namespace {

// Takes a copy, so Format leaves the scale's own value untouched.
QString StripText(CWeightValue value)
{
  value.Format();
  return value.m_strNumber + QLatin1Char(' ') + value.m_strUnit;
}

constexpr double OUNCES_PER_POUND = 16.0;

} // namespace

CWeightValue CLimitStripTexts::AcceptValue(const CWeightValue& lower, const CWeightValue& upper)
{
  CWeightValue accept = upper;
  if (upper.m_nUnit != WEIGHT_UNIT_LB_OZ) {
    accept.m_dValue = (lower.m_dValue + upper.m_dValue) / 2;
    return accept;
  }
  // Both parts carry the sign, so pounds x 16 + ounces is the whole weight in ounces. Rounding
  // before splitting keeps the ounces below 16 ("3 16.0" would be an improper weight).
  const double dScale = std::pow(10.0, upper.m_nDecimals == 255 ? 0 : upper.m_nDecimals);
  const double dLower = lower.m_nPounds * OUNCES_PER_POUND + lower.m_dValue;
  const double dUpper = upper.m_nPounds * OUNCES_PER_POUND + upper.m_dValue;
  // With no decimals, 2 lb 15 oz and 3 lb 0 oz are 47 and 48 ounces; the middle, 47.5, rounds to
  // 48 and splits into 3 lb 0 oz.
  const double dMiddle = std::round((dLower + dUpper) / 2 * dScale) / dScale;
  // Truncation towards zero keeps both parts of a negative weight negative.
  const double dPounds = std::trunc(dMiddle / OUNCES_PER_POUND);
  accept.m_nPounds = static_cast<qint32>(dPounds);
  accept.m_dValue = dMiddle - dPounds * OUNCES_PER_POUND;
  return accept;
}

CLimitStripTexts CLimitStripTexts::FromScale(const CScale& scale)
{
  CLimitStripTexts texts;
  if (!scale.m_over.m_bValid || !scale.m_under.m_bValid || !scale.m_tare.m_bValid)
    return texts;
  texts.m_strLower = StripText(scale.m_under);
  texts.m_strAccept = StripText(AcceptValue(scale.m_under, scale.m_over));
  texts.m_strUpper = StripText(scale.m_over);
  texts.m_strTare = GuiString(IDS_PANEL_TARE_PREFIX) + StripText(scale.m_tare);
  return texts;
}
