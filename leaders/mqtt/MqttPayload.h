#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

class CScale;
class CWeightValue;

// The version member of every JSON message; raised when a member changes meaning or goes.
constexpr int MQTT_PAYLOAD_VERSION = 1;

// The messages the publisher sends, as topics and JSON texts (see docs/mqtt.md).
class CMqttPayload
{
public:
  // "<root>/<NN>/record" and "<root>/<NN>/state", NN the address in two digits; "<root>/status".
  static QByteArray RecordTopic(const QByteArray& root, int nAddress);
  static QByteArray StateTopic(const QByteArray& root, int nAddress);
  static QByteArray StatusTopic(const QByteArray& root);

  // One weight: text (number and unit as the indicator shows them, with its sign), value (the
  // number), unit, kg (the weight in kilograms), valid. An invalid weight has only valid: false.
  static QJsonObject Weight(const CWeightValue& value);
  // One printout record under its id.
  static QByteArray Record(const QString& strId, const QDateTime& time, int nAddress, const QString& strName,
                           const CWeightValue& gross, const CWeightValue& tare, const CWeightValue& net);
  // The live part of a scale record (display, the thirteen lamps, limits, tare) as an object; the
  // publisher adds address, name, communication error and times before it sends it.
  static QJsonObject Status(const CScale& scale);
  // Limits and tare with their texts as the panel shows them.
  static QJsonObject Limits(const CScale& scale);

  // A record kept in the spool: its topic and its text in one block, so that a record published
  // after a restart still goes where it was meant to.
  static QByteArray Block(const QByteArray& topic, const QByteArray& payload);
  // The parts of a block; false for a block without a topic.
  static bool SplitBlock(const QByteArray& block, QByteArray& topic, QByteArray& payload);
};
