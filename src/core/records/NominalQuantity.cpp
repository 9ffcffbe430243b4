/*
 * Parses nominal quantities from text into grams, singly or as a list per address, and computes
 * the tolerable shortfall for a given number of grams. Parse keeps the number and unit beside the
 * grams, so GetText can give back "1 kg" rather than "1000 g". Both parsers store their result
 * only after every check has passed, so a failure leaves the earlier value as it was.
 */
#include "core/records/NominalQuantity.h"

#include "core/CoreStrings.h"
#include "core/weight/WeightValue.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// A share of the nominal quantity, rounded up to the next 0.1 g; the small allowance keeps a
// product such as 3 % of 300 g at 9.0 g where binary fractions would make it 9.000000001.
double ShareRoundedUp(double dGrams, double dPercent)
{
  // The share is scaled to tenths before rounding: 4.5 % of 110 g is 4.95 g, so 49.5 tenths go up
  // to 50 and give 5.0 g.
  return std::ceil(dGrams * dPercent / 100.0 * 10.0 - 1e-9) / 10.0;
}

} // namespace

bool CNominalQuantity::Parse(const QString& strText, QString& strError)
{
  static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)\\s*([A-Za-z]+)\\s*$"));
  const QRegularExpressionMatch match = pattern.match(strText);
  if (!match.hasMatch()) {
    strError = CoreString(IDS_NOMINAL_FORM).arg(strText);
    return false;
  }
  const QString strUnit = match.captured(2).toLower();
  int nUnit = -1;
  for (int nCandidate : {WEIGHT_UNIT_KG, WEIGHT_UNIT_G, WEIGHT_UNIT_LB, WEIGHT_UNIT_OZ}) {
    if (CWeightValue::UnitText(nCandidate) == strUnit)
      nUnit = nCandidate;
  }
  if (nUnit < 0) {
    strError = CoreString(IDS_NOMINAL_UNIT).arg(strText);
    return false;
  }
  const double dNumber = match.captured(1).toDouble();
  // The pattern admits no sign but does admit "0" and "0.0", which would leave IsValid() false.
  if (dNumber <= 0) {
    strError = CoreString(IDS_NOMINAL_FORM).arg(strText);
    return false;
  }
  m_dNumber = dNumber;
  m_nUnit = nUnit;
  m_dGrams = dNumber * GramsPerUnit(nUnit);
  return true;
}

QString CNominalQuantity::GetText() const
{
  if (!IsValid())
    return QString();
  return QString::number(m_dNumber, 'g', 12) + u' ' + CWeightValue::UnitText(m_nUnit);
}

bool CNominalQuantity::ParseList(const QString& strText, QMap<int, CNominalQuantity>& quantities,
                                 QString& strError)
{
  QMap<int, CNominalQuantity> result;
  for (const QString& strEntry : strText.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype nEquals = strEntry.indexOf(u'=');
    bool bOk = false;
    // Without an equals sign bOk stays false, so the next check refuses the entry.
    const int nAddress = nEquals < 0 ? 0 : strEntry.left(nEquals).trimmed().toInt(&bOk, 10);
    if (!bOk || nAddress < 1 || nAddress > 99 || result.contains(nAddress)) {
      strError = CoreString(IDS_NOMINAL_ENTRY).arg(strEntry.trimmed());
      return false;
    }
    CNominalQuantity quantity;
    if (!quantity.Parse(strEntry.mid(nEquals + 1), strError))
      return false;
    result.insert(nAddress, quantity);
  }
  quantities = result;
  return true;
}

double CNominalQuantity::TolerableNegativeError(double dGrams)
{
  // Each test relies on the ones before it, so their order matters. Shares and fixed values meet
  // at the edges: 9 % of 50 g is 4.5 g, and 4.5 % of 200 g is 9 g.
  if (dGrams < 5)
    return -1;
  if (dGrams <= 50)
    return ShareRoundedUp(dGrams, 9);
  if (dGrams <= 100)
    return 4.5;
  if (dGrams <= 200)
    return ShareRoundedUp(dGrams, 4.5);
  if (dGrams <= 300)
    return 9;
  if (dGrams <= 500)
    return ShareRoundedUp(dGrams, 3);
  if (dGrams <= 1000)
    return 15;
  if (dGrams <= 10000)
    return ShareRoundedUp(dGrams, 1.5);
  if (dGrams <= 15000)
    return 150;
  return ShareRoundedUp(dGrams, 1);
}

double CNominalQuantity::GramsPerUnit(int nUnit)
{
  switch (nUnit) {
  case WEIGHT_UNIT_KG:
    return 1000;
  case WEIGHT_UNIT_G:
    return 1;
  case WEIGHT_UNIT_LB:
    return WEIGHT_KG_PER_LB * 1000;
  case WEIGHT_UNIT_OZ:
  case WEIGHT_UNIT_LB_OZ:
    return WEIGHT_KG_PER_OZ * 1000;
  default:
    return 0;
  }
}
