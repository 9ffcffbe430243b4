/*
 * Turns weights and scale records into the topics and compact JSON texts the publisher sends.
 * Weight is the common part: Record uses it for gross, tare and net, and Limits for the two limits
 * and the tare. Block and SplitBlock are a pair that packs a topic with its payload and takes them
 * apart again. Nothing is kept between calls, and the scales and weights passed in stay unchanged.
 */
#include "leaders/mqtt/MqttPayload.h"

#include "core/doc/Scale.h"
#include "core/weight/WeightValue.h"

#include <QJsonDocument>

namespace {

QByteArray AddressLevel(int nAddress)
{
  // Address 7 becomes "07" and 12 stays "12"; a longer number would be kept whole, not cut.
  return QByteArray::number(nAddress).rightJustified(2, '0');
}

QString Utc(const QDateTime& time)
{
  return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QByteArray CMqttPayload::RecordTopic(const QByteArray& root, int nAddress)
{
  return root + '/' + AddressLevel(nAddress) + "/record";
}

QByteArray CMqttPayload::StateTopic(const QByteArray& root, int nAddress)
{
  return root + '/' + AddressLevel(nAddress) + "/state";
}

QByteArray CMqttPayload::StatusTopic(const QByteArray& root)
{
  return root + "/status";
}

QJsonObject CMqttPayload::Weight(const CWeightValue& value)
{
  if (!value.m_bValid)
    return QJsonObject{{QStringLiteral("valid"), false}};
  QString strNumber = value.m_strNumber.trimmed();
  // The sign may be carried by the value or by the pounds alone, so both are asked: "12.5" with a
  // value of -12.5 becomes "-12.5". A number that already starts with a minus does not get a
  // second one.
  const bool bNegative = value.m_dValue < 0 || value.m_nPounds < 0;
  if (bNegative && !strNumber.startsWith(QLatin1Char('-')))
    strNumber.prepend(QLatin1Char('-'));
  // The composite unit's number is the ounces part: the pounds go with it, so the number says
  // the whole weight in the unit's own terms.
  QJsonObject object{
      {QStringLiteral("text"), (strNumber + QLatin1Char(' ') + value.m_strUnit).trimmed()},
      {QStringLiteral("value"), value.m_dValue},
      {QStringLiteral("unit"), value.m_strUnit},
      {QStringLiteral("valid"), true},
  };
  if (value.m_nUnit == WEIGHT_UNIT_LB_OZ)
    object.insert(QStringLiteral("pounds"), value.m_nPounds);
  // ToKg works on a copy because value is const. When it returns false the object has no "kg"
  // member, though "valid" stays true.
  CWeightValue copy = value;
  if (copy.ToKg())
    object.insert(QStringLiteral("kg"), copy.m_dKg);
  return object;
}

QByteArray CMqttPayload::Record(const QString& strId, const QDateTime& time, int nAddress,
                                const QString& strName, const CWeightValue& gross, const CWeightValue& tare,
                                const CWeightValue& net)
{
  // QJsonObject keeps its members sorted by key, so the order written here is not the order in the
  // text.
  const QJsonObject object{
      {QStringLiteral("version"), MQTT_PAYLOAD_VERSION},
      {QStringLiteral("id"), strId},
      {QStringLiteral("time"), Utc(time)},
      {QStringLiteral("address"), nAddress},
      {QStringLiteral("name"), strName},
      {QStringLiteral("gross"), Weight(gross)},
      {QStringLiteral("tare"), Weight(tare)},
      {QStringLiteral("net"), Weight(net)},
  };
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject CMqttPayload::Status(const CScale& scale)
{
  // The comparisons with 0 turn the flags into JSON true and false, where the bare fields could
  // come out as numbers.
  const QJsonObject lamps{
      {QStringLiteral("farUnder"), scale.m_bUnder2 != 0},
      {QStringLiteral("under"), scale.m_bUnder != 0},
      {QStringLiteral("accept"), scale.m_bAccept != 0},
      {QStringLiteral("over"), scale.m_bOver != 0},
      {QStringLiteral("farOver"), scale.m_bOver2 != 0},
      {QStringLiteral("net"), scale.m_bNet != 0},
      {QStringLiteral("zero"), scale.m_bZero != 0},
      {QStringLiteral("motion"), scale.m_bMotion != 0},
      {QStringLiteral("negative"), scale.m_bNegative != 0},
      {QStringLiteral("kg"), scale.m_bKg != 0},
      {QStringLiteral("g"), scale.m_bG != 0},
      {QStringLiteral("lb"), scale.m_bLb != 0},
      {QStringLiteral("oz"), scale.m_bOz != 0},
  };
  return QJsonObject{{QStringLiteral("display"), scale.m_strDisplay.trimmed()},
                     {QStringLiteral("lamps"), lamps}};
}

QJsonObject CMqttPayload::Limits(const CScale& scale)
{
  // The limits reply's texts are its raw fields; they are put in the display's form, as the panel
  // shows them.
  QJsonObject object;
  for (auto [pKey, pValue] : {std::pair{"under", &scale.m_under}, std::pair{"over", &scale.m_over},
                              std::pair{"tare", &scale.m_tare}}) {
    // Format runs on a copy so that the scale record keeps its raw texts. An invalid field is not
    // formatted and ends up as valid: false alone.
    CWeightValue value = *pValue;
    if (value.m_bValid)
      value.Format();
    object.insert(QLatin1String(pKey), Weight(value));
  }
  return object;
}

QByteArray CMqttPayload::Block(const QByteArray& topic, const QByteArray& payload)
{
  // The first line feed is the border, so the topic must not contain one; the payload may.
  return topic + '\n' + payload;
}

bool CMqttPayload::SplitBlock(const QByteArray& block, QByteArray& topic, QByteArray& payload)
{
  const qsizetype nEnd = block.indexOf('\n');
  // -1 means no line feed and 0 an empty topic. In both cases topic and payload are left as they
  // were.
  if (nEnd <= 0)
    return false;
  topic = block.left(nEnd);
  payload = block.mid(nEnd + 1);
  return true;
}
