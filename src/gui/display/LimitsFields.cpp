/*
 * Keeps two equivalent descriptions of a weight range in step: the two limits, and their middle
 * with its half-width. Loading takes the numbers from a scale record, an edit of one pair
 * recomputes the other, and storing turns the limits and the tare into weight values. SetField
 * alone links nothing, so after a direct change the other pair is stale until a range field goes
 * through Edit.
 */
#include "gui/display/LimitsFields.h"

#include "core/doc/Scale.h"

#include <cmath>

namespace {

// The ounces of a pounds-and-ounces value are dropped here, as Store writes none back.
double Number(const CWeightValue& value, bool bComposite)
{
  return bComposite ? double(value.m_nPounds) : value.m_dValue;
}

void Store(CWeightValue& value, quint8 nUnit, double dNumber)
{
  value.Reset();
  value.m_nUnit = nUnit;
  if (nUnit == WEIGHT_UNIT_LB_OZ) {
    // Truncation goes toward zero: 5.9 becomes 5 and -5.9 becomes -5.
    value.m_nPounds = static_cast<qint32>(std::trunc(dNumber));
    value.m_dValue = 0.0;
  } else {
    value.m_dValue = dNumber;
  }
}

} // namespace

void CLimitsFields::LoadFromScale(const CScale& scale)
{
  m_bNet = scale.m_bNet != 0;
  // The unit of the over value decides how all three values are read.
  m_nUnit = scale.m_over.m_nUnit;
  const bool bComposite = m_nUnit == WEIGHT_UNIT_LB_OZ;
  m_dOver = Number(scale.m_over, bComposite);
  m_dUnder = Number(scale.m_under, bComposite);
  m_dTare = Number(scale.m_tare, bComposite);
  // With under 5 and over 3, over becomes 5 and the tolerance starts at 0 instead of -1.
  if (m_dOver < m_dUnder)
    m_dOver = m_dUnder;
  LinkFromLimits();
}

void CLimitsFields::StoreToValues()
{
  const auto nUnit = static_cast<quint8>(m_nUnit & 0xFF);
  Store(m_upper, nUnit, m_dOver);
  Store(m_lower, nUnit, m_dUnder);
  Store(m_tare, nUnit, m_bNet ? m_dTare : 0.0);
}

// A lock protects only the text: after an edit of Over, an edit of Accept still overwrites
// m_dOver.
void CLimitsFields::Edit(LimitsField nField, double dValue)
{
  SetField(nField, dValue);
  switch (nField) {
  case LIMITS_FIELD_UNDER:
    m_bLockUnder = true;
    LinkFromLimits();
    break;
  case LIMITS_FIELD_OVER:
    m_bLockOver = true;
    LinkFromLimits();
    break;
  case LIMITS_FIELD_ACCEPT:
    m_bLockAccept = true;
    LinkFromAccept();
    break;
  case LIMITS_FIELD_TOLERANCE:
    m_bLockTolerance = true;
    LinkFromAccept();
    break;
  case LIMITS_FIELD_TARE:
    break;
  }
}

bool CLimitsFields::IsLocked(LimitsField nField) const
{
  switch (nField) {
  case LIMITS_FIELD_UNDER:
    return m_bLockUnder;
  case LIMITS_FIELD_OVER:
    return m_bLockOver;
  case LIMITS_FIELD_ACCEPT:
    return m_bLockAccept;
  case LIMITS_FIELD_TOLERANCE:
    return m_bLockTolerance;
  case LIMITS_FIELD_TARE:
    break;
  }
  return false;
}

void CLimitsFields::ClearLocks()
{
  m_bLockOver = m_bLockUnder = m_bLockAccept = m_bLockTolerance = false;
}

double CLimitsFields::GetField(LimitsField nField) const
{
  switch (nField) {
  case LIMITS_FIELD_UNDER:
    return m_dUnder;
  case LIMITS_FIELD_OVER:
    return m_dOver;
  case LIMITS_FIELD_ACCEPT:
    return m_dAccept;
  case LIMITS_FIELD_TOLERANCE:
    return m_dTolerance;
  case LIMITS_FIELD_TARE:
    break;
  }
  return m_dTare;
}

void CLimitsFields::SetField(LimitsField nField, double dValue)
{
  switch (nField) {
  case LIMITS_FIELD_UNDER:
    m_dUnder = dValue;
    break;
  case LIMITS_FIELD_OVER:
    m_dOver = dValue;
    break;
  case LIMITS_FIELD_ACCEPT:
    m_dAccept = dValue;
    break;
  case LIMITS_FIELD_TOLERANCE:
    m_dTolerance = dValue;
    break;
  case LIMITS_FIELD_TARE:
    m_dTare = dValue;
    break;
  }
}

bool CLimitsFields::ParseNumber(const QString& strText, double& dValue)
{
  bool bOk = false;
  // QString::toDouble reads the C locale whatever the user's, as the fields are written.
  const double dParsed = strText.trimmed().toDouble(&bOk);
  if (!bOk || !std::isfinite(dParsed))
    return false;
  dValue = dParsed;
  return true;
}

QString CLimitsFields::FormatNumber(double dValue)
{
  // Fifteen digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
  return QString::number(dValue, 'g', 15);
}

void CLimitsFields::LinkFromLimits()
{
  // Under 10 and over 14 give accept 12 and tolerance 2; LinkFromAccept turns these back into 14
  // and 10.
  m_dAccept = (m_dUnder + m_dOver) * 0.5;
  m_dTolerance = (m_dOver - m_dUnder) * 0.5;
}

void CLimitsFields::LinkFromAccept()
{
  m_dOver = m_dAccept + m_dTolerance;
  m_dUnder = m_dAccept - m_dTolerance;
}
