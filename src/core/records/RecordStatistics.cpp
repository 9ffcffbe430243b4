/*
 * Reduces a set of weighing records to quality figures and, given a nominal quantity, tests them
 * against the prepackage rules. Compute first filters and tallies the records and gathers their
 * net weights as plain numbers, then derives mean, spread and extremes, and last compares in
 * grams. It returns at the first stage that cannot go on, and m_nRules tells how far the rules
 * got.
 */
#include "core/records/RecordStatistics.h"

#include "core/records/WeighingRecord.h"

#include <algorithm>
#include <cmath>

namespace {

// Grams in one of the numbers CWeighingRecord::Number gives for nUnit.
double GramsPerNumber(int nUnit)
{
  const double dGrams = CNominalQuantity::GramsPerUnit(nUnit);
  // Number gives a pound-and-ounce weight as decimal pounds, so the factor for an ounce is scaled
  // up to a pound.
  return nUnit == WEIGHT_UNIT_LB_OZ ? dGrams * 16 : dGrams;
}

} // namespace

void CRecordStatistics::Compute(const std::vector<CWeighingRecord>& records, const CNominalQuantity* pNominal)
{
  *this = CRecordStatistics();
  m_nRecords = static_cast<qsizetype>(records.size());
  std::vector<double> values;
  for (const CWeighingRecord& record : records) {
    if (!record.m_net.m_bValid || record.m_net.m_nUnit == WEIGHT_UNIT_NONE)
      continue;
    const QString strUnit = CWeightValue::UnitText(record.m_net.m_nUnit);
    auto it =
        std::find_if(m_units.begin(), m_units.end(), [&](const auto& unit) { return unit.first == strUnit; });
    if (it == m_units.end())
      m_units.append({strUnit, 1});
    else
      ++it->second;
    if (m_nUnit < 0)
      m_nUnit = record.m_net.m_nUnit;
    values.push_back(CWeighingRecord::Number(record.m_net));
    // 255 marks unknown decimals and would otherwise win the maximum.
    if (record.m_net.m_nDecimals != 255)
      m_nDecimals = std::max(m_nDecimals, int(record.m_net.m_nDecimals));
    // Verdicts are tallied before the unit check, so these counts stand even for records in mixed
    // units.
    switch (record.m_nVerdict) {
    case RECORD_VERDICT_UNDER:
      ++m_nUnder;
      break;
    case RECORD_VERDICT_ACCEPT:
      ++m_nAccept;
      break;
    case RECORD_VERDICT_OVER:
      ++m_nOver;
      break;
    default:
      ++m_nNoVerdict;
      break;
    }
  }
  m_nCount = static_cast<qsizetype>(values.size());
  m_bMixedUnits = m_units.size() > 1;
  // Provisional: this state stays if no record counts. Leaving NO_NOMINAL also proves pNominal is
  // not null, which its use further down relies on.
  if (pNominal && pNominal->IsValid())
    m_nRules = RECORD_RULES_NO_RECORDS;
  if (m_nCount == 0)
    return;
  if (m_bMixedUnits) {
    m_nUnit = -1;
    if (m_nRules != RECORD_RULES_NO_NOMINAL)
      m_nRules = RECORD_RULES_MIXED;
    return;
  }

  double dSum = 0;
  for (double dValue : values)
    dSum += dValue;
  m_dMean = dSum / static_cast<double>(m_nCount);
  const auto [itMin, itMax] = std::minmax_element(values.begin(), values.end());
  m_dMin = *itMin;
  m_dMax = *itMax;
  // Dividing by n - 1 needs two values: 10, 12 and 14 have mean 12 and squares summing to 8, so
  // the deviation is the root of 8 / 2, which is 2.
  if (m_nCount > 1) {
    double dSquares = 0;
    for (double dValue : values)
      dSquares += (dValue - m_dMean) * (dValue - m_dMean);
    m_dDeviation = std::sqrt(dSquares / static_cast<double>(m_nCount - 1));
    m_bHasDeviation = true;
  }

  if (m_nRules == RECORD_RULES_NO_NOMINAL)
    return;
  const double dGramsPerNumber = GramsPerNumber(m_nUnit);
  if (dGramsPerNumber <= 0) {
    m_nRules = RECORD_RULES_NO_MASS;
    return;
  }
  const double dQnGrams = pNominal->GetGrams();
  const double dTneGrams = CNominalQuantity::TolerableNegativeError(dQnGrams);
  if (dTneGrams < 0) {
    m_nRules = RECORD_RULES_BELOW_TABLE;
    return;
  }
  m_nRules = RECORD_RULES_DONE;
  // With Qn 500 g, an error of 15 g and records in kg, T1 becomes 0.485 and T2 0.47.
  m_dNominal = dQnGrams / dGramsPerNumber;
  m_dTne = dTneGrams / dGramsPerNumber;
  m_dT1 = (dQnGrams - dTneGrams) / dGramsPerNumber;
  m_dT2 = (dQnGrams - 2 * dTneGrams) / dGramsPerNumber;
  // Comparisons in grams with an allowance far below any indicator's resolution, so that a weight
  // printed exactly at a limit counts as at it after a unit conversion.
  const double dAllowance = dQnGrams * 1e-9;
  const double dT1Grams = dQnGrams - dTneGrams;
  const double dT2Grams = dQnGrams - 2 * dTneGrams;
  for (double dValue : values) {
    const double dGrams = dValue * dGramsPerNumber;
    if (dGrams < dT1Grams - dAllowance)
      ++m_nBelowT1;
    if (dGrams < dT2Grams - dAllowance)
      ++m_nBelowT2;
  }
  m_bMeanPass = m_dMean * dGramsPerNumber >= dQnGrams - dAllowance;
  // One package in 40 is exactly 2.5 % and passes, one in 39 is about 2.56 % and fails; the 1e-9
  // absorbs rounding.
  m_bT1Pass = Share(m_nBelowT1) <= MAX_SHARE_BELOW_T1 + 1e-9;
  m_bT2Pass = m_nBelowT2 == 0;
}

double CRecordStatistics::Share(qsizetype nPart) const
{
  return m_nCount > 0 ? 100.0 * static_cast<double>(nPart) / static_cast<double>(m_nCount) : 0;
}
