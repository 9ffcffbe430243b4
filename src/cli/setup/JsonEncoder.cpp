/*
 * Turns scale states, weights and run reports into JSON objects, and objects into lines of bytes.
 * Event starts an object with its "event" name, the event builders add their fields, and Weight
 * supplies the nested weights. Line is a separate last step, so an object built elsewhere can go
 * through it too. Apart from two constant tables no state is kept, so the calls may come in any
 * order.
 */
#include "cli/setup/JsonEncoder.h"

#include "core/doc/Scale.h"
#include "core/line/LineRequest.h"
#include "core/output/OutputDelivery.h"
#include "core/weight/WeightValue.h"

#include <QHash>
#include <QJsonDocument>

namespace {

// The name is inserted first but not written first: QJsonObject keeps its keys sorted, so
// "address" comes before "event" in the output.
QJsonObject Event(const char* pszName)
{
  return QJsonObject{{QStringLiteral("event"), QLatin1String(pszName)}};
}

} // namespace

QJsonObject CJsonEncoder::Weight(const CWeightValue& value)
{
  // The other fields are written even when valid is false, so a reader must check valid before
  // using the numbers.
  return QJsonObject{
      {QStringLiteral("valid"), value.m_bValid != 0},
      {QStringLiteral("value"), value.m_dValue},
      {QStringLiteral("pounds"), value.m_nPounds},
      {QStringLiteral("unit"), value.m_nUnit},
      {QStringLiteral("number"), value.m_strNumber},
      {QStringLiteral("unitText"), value.m_strUnit},
      {QStringLiteral("kg"), value.m_dKg},
      {QStringLiteral("decimals"), value.m_nDecimals},
  };
}

QJsonObject CJsonEncoder::StatusEvent(int nAddress, const CScale& scale)
{
  // Comparing with 0 makes each lamp a JSON true or false rather than a number, whatever integer
  // type the field has.
  const QJsonObject lamps{
      {QStringLiteral("net"), scale.m_bNet != 0},       {QStringLiteral("zero"), scale.m_bZero != 0},
      {QStringLiteral("motion"), scale.m_bMotion != 0}, {QStringLiteral("negative"), scale.m_bNegative != 0},
      {QStringLiteral("kg"), scale.m_bKg != 0},         {QStringLiteral("g"), scale.m_bG != 0},
      {QStringLiteral("lb"), scale.m_bLb != 0},         {QStringLiteral("oz"), scale.m_bOz != 0},
      {QStringLiteral("under2"), scale.m_bUnder2 != 0}, {QStringLiteral("under"), scale.m_bUnder != 0},
      {QStringLiteral("accept"), scale.m_bAccept != 0}, {QStringLiteral("over"), scale.m_bOver != 0},
      {QStringLiteral("over2"), scale.m_bOver2 != 0},
  };
  QJsonObject event = Event("status");
  event.insert(QStringLiteral("address"), nAddress);
  event.insert(QStringLiteral("display"), scale.m_strDisplay);
  event.insert(QStringLiteral("commError"), scale.m_bCommError != 0);
  event.insert(QStringLiteral("lamps"), lamps);
  return event;
}

QJsonObject CJsonEncoder::LimitsEvent(int nAddress, const CScale& scale)
{
  QJsonObject event = Event("limits");
  event.insert(QStringLiteral("address"), nAddress);
  event.insert(QStringLiteral("commError"), scale.m_bCommError != 0);
  // The decimals of the limits as a whole; each weight below carries a count of its own as well.
  event.insert(QStringLiteral("decimals"), scale.m_nLimitDecimals);
  event.insert(QStringLiteral("under"), Weight(scale.m_under));
  event.insert(QStringLiteral("over"), Weight(scale.m_over));
  event.insert(QStringLiteral("tare"), Weight(scale.m_tare));
  return event;
}

QJsonObject CJsonEncoder::ReadingEvent(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                                       const CWeightValue& tare, const CWeightValue& net)
{
  QJsonObject event = Event("reading");
  event.insert(QStringLiteral("address"), nAddress);
  event.insert(QStringLiteral("scale"), strScaleName);
  event.insert(QStringLiteral("gross"), Weight(gross));
  event.insert(QStringLiteral("tare"), Weight(tare));
  event.insert(QStringLiteral("net"), Weight(net));
  return event;
}

QJsonObject CJsonEncoder::TrafficEvent(const QString& strText)
{
  QJsonObject event = Event("traffic");
  event.insert(QStringLiteral("text"), strText);
  return event;
}

QJsonObject CJsonEncoder::LateEvent(int nAddress, int nType, const QString& strText)
{
  // Built on the first call and only read afterwards.
  static const QHash<int, QString> requests = {
      {LINE_REQ_PRINTOUT, QStringLiteral("printout")},    {LINE_REQ_STATUS, QStringLiteral("status")},
      {LINE_REQ_LIMITS, QStringLiteral("limits")},        {LINE_REQ_COMMAND, QStringLiteral("command")},
      {LINE_REQ_SET_LIMITS, QStringLiteral("setLimits")},
  };
  QJsonObject event = Event("late");
  event.insert(QStringLiteral("address"), nAddress);
  // A type without a row gives an empty string rather than an error, so a new request type needs a
  // row in the table above.
  event.insert(QStringLiteral("request"), requests.value(nType));
  event.insert(QStringLiteral("text"), strText);
  return event;
}

QJsonObject CJsonEncoder::OutputEvent(int nKind, const QString& strOutputName, qsizetype nRecords,
                                      const QString& strText)
{
  static const QHash<int, QString> reports = {
      {OUTPUT_REPORT_FAILED, QStringLiteral("failed")},
      {OUTPUT_REPORT_RECOVERED, QStringLiteral("recovered")},
      {OUTPUT_REPORT_SPOOL_FULL, QStringLiteral("spoolFull")},
      {OUTPUT_REPORT_LOST, QStringLiteral("lost")},
      {OUTPUT_REPORT_KEPT, QStringLiteral("kept")},
      {OUTPUT_REPORT_NOT_KEPT, QStringLiteral("notKept")},
  };
  QJsonObject event = Event("output");
  event.insert(QStringLiteral("output"), strOutputName);
  // A kind missing from the table likewise goes out as an empty "report".
  event.insert(QStringLiteral("report"), reports.value(nKind));
  // The width of qsizetype depends on the platform; the cast picks the 64-bit integer form of
  // QJsonValue on each.
  event.insert(QStringLiteral("records"), static_cast<qint64>(nRecords));
  event.insert(QStringLiteral("text"), strText);
  return event;
}

QJsonObject CJsonEncoder::DisplayEvent(const QString& strOutputName, const QString& strText)
{
  QJsonObject event = Event("display");
  event.insert(QStringLiteral("output"), strOutputName);
  event.insert(QStringLiteral("text"), strText);
  return event;
}

QByteArray CJsonEncoder::Line(const QJsonObject& object)
{
  // Compact output has no line breaks, and one inside a text is escaped, so the newline added here
  // is the only one and a reader can split the stream on it. A traffic event with the text "a"
  // becomes {"event":"traffic","text":"a"} and the newline.
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}
