#include "cli/http/HttpLineModel.h"

#include <QJsonDocument>

CHttpLineModel::CHttpLineModel(bool bControl, QObject* pParent) : QObject(pParent), m_bControl(bControl) {}

QJsonObject CHttpLineModel::Line() const
{
  QJsonObject line = m_line;
  line.insert(QStringLiteral("version"), HTTP_API_VERSION);
  line.insert(QStringLiteral("control"), m_bControl);
  return line;
}

bool CHttpLineModel::IsLineOnline() const
{
  return m_line.value(QStringLiteral("online")).toBool();
}

QJsonArray CHttpLineModel::Indicators() const
{
  QJsonArray indicators;
  for (const QJsonObject& indicator : m_indicators)
    indicators.append(indicator);
  return indicators;
}

std::optional<QJsonObject> CHttpLineModel::Indicator(int nAddress) const
{
  const auto it = m_indicators.constFind(nAddress);
  if (it == m_indicators.constEnd())
    return std::nullopt;
  return *it;
}

QJsonObject CHttpLineModel::Events(qint64 nSince) const
{
  return Since(m_events, nSince, m_nLastEvent, "events");
}

QJsonObject CHttpLineModel::Records(qint64 nSince) const
{
  QJsonObject records = Since(m_records, nSince, m_nLastRecord, "records");
  // Records seen in this run only: the view keeps the latest, the measurements keep them all.
  records.insert(QStringLiteral("source"), QStringLiteral("run"));
  return records;
}

QJsonObject CHttpLineModel::Since(const std::deque<QJsonObject>& items, qint64 nSince, qint64 nLast,
                                  const char* pszKey)
{
  QJsonArray found;
  for (const QJsonObject& item : items) {
    if (item.value(QStringLiteral("seq")).toInteger() > nSince)
      found.append(item);
  }
  return QJsonObject{{QStringLiteral("version"), HTTP_API_VERSION},
                     {QLatin1String(pszKey), found},
                     {QStringLiteral("next"), nLast}};
}

QList<QByteArray> CHttpLineModel::Snapshot() const
{
  QList<QByteArray> messages{StreamMessage("line", Line())};
  for (const QJsonObject& indicator : m_indicators)
    messages.append(StreamMessage("indicator", indicator));
  return messages;
}

QByteArray CHttpLineModel::StreamMessage(const char* pszEvent, const QJsonObject& data)
{
  // Compact JSON holds no line break, so one data line carries the whole object.
  return QByteArray("event: ") + pszEvent + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) +
         "\n\n";
}

void CHttpLineModel::SetLine(const QJsonObject& line)
{
  m_line = line;
  emit Published(StreamMessage("line", Line()));
}

void CHttpLineModel::SetIndicator(int nAddress, const QJsonObject& indicator)
{
  m_indicators.insert(nAddress, indicator);
  emit Published(StreamMessage("indicator", indicator));
}

void CHttpLineModel::RemoveIndicator(int nAddress)
{
  if (m_indicators.remove(nAddress) > 0)
    emit Published(StreamMessage("removed", QJsonObject{{QStringLiteral("address"), nAddress}}));
}

void CHttpLineModel::AddEvent(const QJsonObject& event)
{
  // Events come numbered from the document's log.
  m_nLastEvent = event.value(QStringLiteral("seq")).toInteger();
  m_events.push_back(event);
  if (qsizetype(m_events.size()) > HTTP_EVENTS_KEPT)
    m_events.pop_front();
  emit Published(StreamMessage("event", event));
}

void CHttpLineModel::AddRecord(const QJsonObject& record)
{
  QJsonObject numbered = record;
  numbered.insert(QStringLiteral("seq"), ++m_nLastRecord);
  m_records.push_back(numbered);
  if (qsizetype(m_records.size()) > HTTP_RECORDS_KEPT)
    m_records.pop_front();
  emit Published(StreamMessage("record", numbered));
}
