/*
 * Turns a weighing record into a CSV line whose fields must stay in the order of the header's
 * columns. Each weight fills two columns, number and unit, both empty when the value is not valid.
 * Line formats all fields first and quotes them in one pass afterwards, so the formatting helpers
 * need not care about commas or quotes.
 */
#include "core/records/RecordCsv.h"

#include "core/records/WeighingRecord.h"

#include <QDateTime>
#include <QStringList>

namespace {

QString Quoted(QString strField)
{
  if (!strField.contains(u',') && !strField.contains(u'"') && !strField.contains(u'\r') &&
      !strField.contains(u'\n'))
    return strField;
  // Inner quotes are doubled, so 5" pipe becomes "5"" pipe".
  return u'"' + strField.replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

QString Unit(const CWeightValue& value)
{
  return value.m_bValid ? CWeightValue::UnitText(value.m_nUnit) : QString();
}

} // namespace

QString CRecordCsv::Header()
{
  return QStringLiteral("id,time,setup,address,scale,gross,gross_unit,tare,tare_unit,net,net_unit,"
                        "lower,lower_unit,upper,upper_unit,verdict,lot\r\n");
}

QString CRecordCsv::Number(const CWeightValue& value)
{
  if (!value.m_bValid)
    return QString();
  // These values are printed with up to 12 significant digits and no trailing zeros; the fixed
  // format below keeps them, so 1.5 with two decimals gives 1.50.
  if (value.m_nUnit == WEIGHT_UNIT_LB_OZ || value.m_nDecimals == 255)
    return QString::number(CWeighingRecord::Number(value), 'g', 12);
  return QString::number(value.m_dValue, 'f', value.m_nDecimals);
}

QString CRecordCsv::Time(qint64 nTimeMs)
{
  // UTC keeps the text independent of the machine's time zone; 0 gives 1970-01-01T00:00:00.000Z.
  return QDateTime::fromMSecsSinceEpoch(nTimeMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString CRecordCsv::Line(const CWeighingRecord& record)
{
  const QStringList fields = {record.m_strId,       Time(record.m_nTimeMs),
                              record.m_strSetup,    QString::number(record.m_nAddress),
                              record.m_strScale,    Number(record.m_gross),
                              Unit(record.m_gross), Number(record.m_tare),
                              Unit(record.m_tare),  Number(record.m_net),
                              Unit(record.m_net),   Number(record.m_lower),
                              Unit(record.m_lower), Number(record.m_upper),
                              Unit(record.m_upper), CWeighingRecord::VerdictWord(record.m_nVerdict),
                              record.m_strLot};
  QStringList quoted;
  for (const QString& strField : fields)
    quoted << Quoted(strField);
  return quoted.join(u',') + QStringLiteral("\r\n");
}
