#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class CScale;
class CWeightValue;

// The JSON forms wevo-cli prints: weight values and the events of `run --events`. Numbers are
// JSON numbers, texts JSON strings; every event is one compact object on one line.
class CJsonEncoder
{
public:
  // {"valid","value","pounds","unit","number","unitText","kg","decimals"} of a weight value.
  static QJsonObject Weight(const CWeightValue& value);
  // {"event":"status","address","display","commError","lamps":{...}} from the record's live state.
  static QJsonObject StatusEvent(int nAddress, const CScale& scale);
  // {"event":"limits","address","commError","decimals","under","over","tare"}.
  static QJsonObject LimitsEvent(int nAddress, const CScale& scale);
  // {"event":"reading","address","scale","gross","tare","net"}: one printout record.
  static QJsonObject ReadingEvent(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                                  const CWeightValue& tare, const CWeightValue& net);
  // {"event":"traffic","text"}: terminal text after its substitutions.
  static QJsonObject TrafficEvent(const QString& strText);
  // {"event":"display","output","text"}: a display output's write.
  static QJsonObject DisplayEvent(const QString& strOutputName, const QString& strText);
  // {"event":"late","address":n,"request":"printout"|"status"|"limits"|"command"|"setLimits",
  //  "text":text} for a reply that came after its exchange gave up.
  static QJsonObject LateEvent(int nAddress, int nType, const QString& strText);
  // {"event":"output","output":name,"report":"failed"|"recovered"|"spoolFull"|"lost"|"kept",
  //  "records":n,"text":text} for a report of an output's delivery.
  static QJsonObject OutputEvent(int nKind, const QString& strOutputName, qsizetype nRecords,
                                 const QString& strText);

  // The object as one compact line, newline included.
  static QByteArray Line(const QJsonObject& object);
};
