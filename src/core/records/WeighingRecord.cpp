/*
 * Judges a net weight against its limits and converts records and weights between their in-memory,
 * stored and JSON forms. Number and PrintedText take a weight apart into a plain number and its
 * text, and FromStored puts it together again. ToBlock and FromBlock do the same for a whole
 * record, with ValueToJson and ValueFromJson handling its five weights, so a key changed on one
 * side must change on the other.
 */
#include "core/records/WeighingRecord.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

QJsonObject ValueToJson(const CWeightValue& value)
{
  // The kilograms are left out because they follow from the other fields; ValueFromJson computes
  // them again.
  return {{QStringLiteral("value"), value.m_dValue},     {QStringLiteral("pounds"), value.m_nPounds},
          {QStringLiteral("unit"), value.m_nUnit},       {QStringLiteral("number"), value.m_strNumber},
          {QStringLiteral("unitText"), value.m_strUnit}, {QStringLiteral("decimals"), value.m_nDecimals},
          {QStringLiteral("valid"), value.m_bValid != 0}};
}

CWeightValue ValueFromJson(const QJsonObject& object)
{
  CWeightValue value;
  // The defaults for missing keys match CWeightValue's empty state, so an absent or empty object
  // gives an empty, not valid weight. ToKg then meets no known unit and leaves the kilograms at
  // -1.0.
  value.m_dValue = object.value(QStringLiteral("value")).toDouble(-1.0);
  value.m_nPounds = object.value(QStringLiteral("pounds")).toInt();
  value.m_nUnit = static_cast<quint8>(object.value(QStringLiteral("unit")).toInt(WEIGHT_UNIT_NONE));
  value.m_strNumber = object.value(QStringLiteral("number")).toString();
  value.m_strUnit = object.value(QStringLiteral("unitText")).toString();
  value.m_nDecimals = static_cast<quint8>(object.value(QStringLiteral("decimals")).toInt(255));
  value.m_bValid = object.value(QStringLiteral("valid")).toBool() ? 1 : 0;
  value.ToKg();
  return value;
}

} // namespace

int CWeighingRecord::Verdict(const CWeightValue& net, const CWeightValue& lower, const CWeightValue& upper)
{
  // The comparison below uses bare numbers without conversion, so it has a meaning only when all
  // three share one unit.
  if (!net.m_bValid || !lower.m_bValid || !upper.m_bValid || net.m_nUnit == WEIGHT_UNIT_NONE ||
      net.m_nUnit != lower.m_nUnit || net.m_nUnit != upper.m_nUnit)
    return RECORD_VERDICT_NONE;
  const double dNet = Number(net);
  if (dNet < Number(lower))
    return RECORD_VERDICT_UNDER;
  if (dNet > Number(upper))
    return RECORD_VERDICT_OVER;
  return RECORD_VERDICT_ACCEPT;
}

QString CWeighingRecord::VerdictWord(int nVerdict)
{
  switch (nVerdict) {
  case RECORD_VERDICT_UNDER:
    return QStringLiteral("under");
  case RECORD_VERDICT_ACCEPT:
    return QStringLiteral("accept");
  case RECORD_VERDICT_OVER:
    return QStringLiteral("over");
  default:
    return QString();
  }
}

int CWeighingRecord::VerdictFromWord(const QString& strWord)
{
  // Searching through VerdictWord keeps the words in one place; an empty or unknown word matches
  // none of the three and gives no verdict.
  for (int nVerdict : {RECORD_VERDICT_UNDER, RECORD_VERDICT_ACCEPT, RECORD_VERDICT_OVER}) {
    if (VerdictWord(nVerdict) == strWord)
      return nVerdict;
  }
  return RECORD_VERDICT_NONE;
}

double CWeighingRecord::Number(const CWeightValue& value)
{
  // 12 lb 5.5 oz gives 12 + 5.5 / 16 = 12.34375.
  if (value.m_nUnit == WEIGHT_UNIT_LB_OZ)
    return value.m_nPounds + value.m_dValue / 16.0;
  return value.m_dValue;
}

QString CWeighingRecord::PrintedText(const CWeightValue& value)
{
  if (!value.m_bValid)
    return QString();
  // Format pads short texts with blanks on the left, which are dropped here so that a sign can
  // stand directly before the digits.
  const QString strNumber = value.m_strNumber.trimmed();
  // The number text is reported without its sign; a composite text carries its own.
  if (value.m_nUnit != WEIGHT_UNIT_LB_OZ && value.m_dValue < 0 && !strNumber.startsWith(u'-'))
    return u'-' + strNumber;
  return strNumber;
}

CWeightValue CWeighingRecord::FromStored(double dNumber, const QString& strUnit, const QString& strText,
                                         bool bValid)
{
  CWeightValue value;
  int nUnit = WEIGHT_UNIT_NONE;
  // Relies on the unit codes running without a gap from kg to lb/oz; a unit added after lb/oz
  // needs a new upper bound here.
  for (int nCandidate = WEIGHT_UNIT_KG; nCandidate <= WEIGHT_UNIT_LB_OZ; ++nCandidate) {
    if (CWeightValue::UnitText(nCandidate) == strUnit)
      nUnit = nCandidate;
  }
  if (!bValid || nUnit == WEIGHT_UNIT_NONE)
    return value;
  value.m_nUnit = static_cast<quint8>(nUnit);
  if (nUnit == WEIGHT_UNIT_LB_OZ) {
    // Truncating toward zero gives pounds and ounces the same sign: -12.34375 splits into -12 lb
    // and -5.5 oz, which Number adds up to the same value again.
    value.m_nPounds = static_cast<qint32>(std::trunc(dNumber));
    value.m_dValue = (dNumber - value.m_nPounds) * 16.0;
  } else {
    value.m_dValue = dNumber;
  }
  value.m_strNumber = strText;
  value.m_strUnit = strUnit;
  const qsizetype nPoint = strText.indexOf(u'.');
  // Counts the characters after the point: "12.50" gives 5 - 2 - 1 = 2, "12 5.5" gives 6 - 4 - 1 =
  // 1, and a text without a point gives 0.
  value.m_nDecimals = static_cast<quint8>(nPoint < 0 ? 0 : strText.size() - nPoint - 1);
  value.m_bValid = 1;
  value.ToKg();
  return value;
}

QByteArray CWeighingRecord::ToBlock() const
{
  const QJsonObject object{{QStringLiteral("id"), m_strId},
                           {QStringLiteral("setupId"), m_strSetupId},
                           {QStringLiteral("sequence"), m_nSequence},
                           {QStringLiteral("timeMs"), m_nTimeMs},
                           {QStringLiteral("setup"), m_strSetup},
                           {QStringLiteral("address"), m_nAddress},
                           {QStringLiteral("scale"), m_strScale},
                           {QStringLiteral("gross"), ValueToJson(m_gross)},
                           {QStringLiteral("tare"), ValueToJson(m_tare)},
                           {QStringLiteral("net"), ValueToJson(m_net)},
                           {QStringLiteral("lower"), ValueToJson(m_lower)},
                           {QStringLiteral("upper"), ValueToJson(m_upper)},
                           {QStringLiteral("verdict"), m_nVerdict},
                           {QStringLiteral("lot"), m_strLot}};
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool CWeighingRecord::FromBlock(const QByteArray& block)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(block, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return false;
  const QJsonObject object = document.object();
  m_strId = object.value(QStringLiteral("id")).toString();
  // A record without its key cannot be stored, so the block is refused. m_strId has been
  // overwritten by now, while the other fields still hold their old values.
  if (m_strId.isEmpty())
    return false;
  m_strSetupId = object.value(QStringLiteral("setupId")).toString();
  // Sequence and time are 64-bit, so they are read with toInteger; toInt would give 0 for a
  // present-day time in milliseconds.
  m_nSequence = object.value(QStringLiteral("sequence")).toInteger();
  m_nTimeMs = object.value(QStringLiteral("timeMs")).toInteger();
  m_strSetup = object.value(QStringLiteral("setup")).toString();
  m_nAddress = object.value(QStringLiteral("address")).toInt();
  m_strScale = object.value(QStringLiteral("scale")).toString();
  m_gross = ValueFromJson(object.value(QStringLiteral("gross")).toObject());
  m_tare = ValueFromJson(object.value(QStringLiteral("tare")).toObject());
  m_net = ValueFromJson(object.value(QStringLiteral("net")).toObject());
  m_lower = ValueFromJson(object.value(QStringLiteral("lower")).toObject());
  m_upper = ValueFromJson(object.value(QStringLiteral("upper")).toObject());
  // Taken as stored, not judged again from the weights and limits read above.
  m_nVerdict = object.value(QStringLiteral("verdict")).toInt();
  m_strLot = object.value(QStringLiteral("lot")).toString();
  return true;
}
