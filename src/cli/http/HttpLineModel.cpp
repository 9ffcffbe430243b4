/*
 * Keeps the latest state of a weighing line as JSON, answers queries about it and turns changes
 * into Server-Sent Events messages. The slots for the line, indicators, events and records store
 * their data first and emit Published afterwards, so whoever reacts to a message already finds the
 * new state here. Snapshot builds line and indicator messages in the same form from the stored
 * state, for a stream that starts later. Events and records wait in bounded queues and are read by
 * sequence number; once a database is set, record queries go there instead, though AddRecord still
 * queues and publishes.
 */
#include "cli/http/HttpLineModel.h"

#include "cli/http/HttpLineFeed.h"
#include "core/health/EventTexts.h"
#include "core/records/WeighingRecord.h"
#include "records/RecordDatabase.h"

#include <QDateTime>
#include <QJsonDocument>

namespace {

// Without a time to start from, the database's records of the last day are looked at.
constexpr qint64 HTTP_RECORDS_WINDOW_MS = 24 * 3600 * 1000;

} // namespace

CHttpLineModel::CHttpLineModel(bool bControl, QObject* pParent) : QObject(pParent), m_bControl(bControl) {}

// Defined here because the header only forward-declares CRecordDatabase, and destroying the
// unique_ptr needs the complete type.
CHttpLineModel::~CHttpLineModel() = default;

void CHttpLineModel::SetRecordsDatabase(const QString& strDatabase)
{
  m_strDatabase = strDatabase;
  // Drops a database opened under the former name, so the next DatabaseRecords call opens the new
  // one. An empty name sends Records back to the queue of this run.
  m_pDatabase.reset();
}

QJsonObject CHttpLineModel::Line() const
{
  // The two keys are added to a copy: they replace same-named ones that SetLine was given and
  // never enter m_line.
  QJsonObject line = m_line;
  line.insert(QStringLiteral("version"), HTTP_API_VERSION);
  line.insert(QStringLiteral("control"), m_bControl);
  return line;
}

bool CHttpLineModel::IsLineOnline() const
{
  // A missing "online" reads as false, so the line counts as offline until the first SetLine.
  return m_line.value(QStringLiteral("online")).toBool();
}

QJsonArray CHttpLineModel::Indicators() const
{
  QJsonArray indicators;
  // QMap iterates by key, so the indicators come out in ascending order of address.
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

QJsonObject CHttpLineModel::Records(qint64 nSince)
{
  if (!m_strDatabase.isEmpty())
    return DatabaseRecords(nSince);
  QJsonObject records = Since(m_records, nSince, m_nLastRecord, "records");
  // Records seen in this run only: the view keeps the latest, the measurements keep them all.
  records.insert(QStringLiteral("source"), QStringLiteral("run"));
  return records;
}

QJsonObject CHttpLineModel::DatabaseRecords(qint64 nSince)
{
  // An answer has the same "records" and "next" keys as one from the queue, so a reader pages
  // through either source alike.
  QJsonObject answer{{QStringLiteral("version"), HTTP_API_VERSION},
                     {QStringLiteral("source"), QStringLiteral("database")},
                     {QStringLiteral("database"), CRecordDatabase::Shown(m_strDatabase)}};
  QString strError;
  // The open database is reused between calls. If opening fails, the pointer is null again and
  // strError holds the reason for the error answer below.
  if (!m_pDatabase) {
    m_pDatabase = std::make_unique<CRecordDatabase>();
    if (!m_pDatabase->Open(m_strDatabase, strError))
      m_pDatabase.reset();
  }
  CRecordFilter filter;
  // From the time given on, inclusive: a row stored in the same millisecond as the last one a
  // reader saw is not lost; the reader drops the one it has by its key.
  filter.m_nAfterMs = nSince > 0 ? nSince - 1 : QDateTime::currentMSecsSinceEpoch() - HTTP_RECORDS_WINDOW_MS;
  std::vector<CWeighingRecord> rows;
  if (!m_pDatabase || !m_pDatabase->Query(filter, rows, strError)) {
    // Asked again next time: the database may be back by then.
    m_pDatabase.reset();
    answer.insert(QStringLiteral("error"), strError);
    answer.insert(QStringLiteral("records"), QJsonArray());
    // Handing the reader's own number back makes its next request cover the same span, so a
    // failure skips no rows.
    answer.insert(QStringLiteral("next"), nSince);
    return answer;
  }
  QJsonArray records;
  // At most the last HTTP_RECORDS_KEPT rows are sent: of 250 rows, those from index 150 on. The
  // comparison comes first because the unsigned subtraction would wrap around for fewer rows.
  const size_t nFirst = rows.size() > size_t(HTTP_RECORDS_KEPT) ? rows.size() - size_t(HTTP_RECORDS_KEPT) : 0;
  for (size_t i = nFirst; i < rows.size(); ++i) {
    const CWeighingRecord& row = rows[i];
    records.append(QJsonObject{
        {QStringLiteral("seq"), row.m_nTimeMs},
        {QStringLiteral("key"), row.m_strId},
        {QStringLiteral("time"),
         QDateTime::fromMSecsSinceEpoch(row.m_nTimeMs, Qt::UTC).toString(Qt::ISODateWithMs)},
        {QStringLiteral("address"), row.m_nAddress},
        {QStringLiteral("id"), CEventTexts::Address(row.m_nAddress)},
        {QStringLiteral("scale"), row.m_strScale},
        {QStringLiteral("gross"), CHttpLineFeed::WeightObject(row.m_gross)},
        {QStringLiteral("tare"), CHttpLineFeed::WeightObject(row.m_tare)},
        {QStringLiteral("net"), CHttpLineFeed::WeightObject(row.m_net)},
        {QStringLiteral("lot"), row.m_strLot},
        {QStringLiteral("verdict"), CWeighingRecord::VerdictWord(row.m_nVerdict)},
    });
  }
  answer.insert(QStringLiteral("records"), records);
  // Without rows the reader keeps its number; a 0 stays 0 and asks for the last day again.
  answer.insert(QStringLiteral("next"), rows.empty() ? nSince : rows.back().m_nTimeMs);
  return answer;
}

// Picks the items numbered strictly above nSince. "next" is the last number given out, even if
// nothing was found: after 250 records the queue holds 151 to 250, and since=200 brings 201 to 250
// with next 250.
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

// The blank line ends the message; a removal at address 5 reads "event: removed", then "data:
// {"address":5}", then an empty line.
QByteArray CHttpLineModel::StreamMessage(const char* pszEvent, const QJsonObject& data)
{
  // Compact JSON holds no line break, so one data line carries the whole object.
  return QByteArray("event: ") + pszEvent + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) +
         "\n\n";
}

void CHttpLineModel::SetLine(const QJsonObject& line)
{
  m_line = line;
  // Publishes Line() rather than the argument, so stream readers get "version" and "control" too.
  emit Published(StreamMessage("line", Line()));
}

void CHttpLineModel::SetIndicator(int nAddress, const QJsonObject& indicator)
{
  m_indicators.insert(nAddress, indicator);
  emit Published(StreamMessage("indicator", indicator));
}

void CHttpLineModel::RemoveIndicator(int nAddress)
{
  // Removing an address that is not held publishes nothing.
  if (m_indicators.remove(nAddress) > 0)
    emit Published(StreamMessage("removed", QJsonObject{{QStringLiteral("address"), nAddress}}));
}

void CHttpLineModel::AddEvent(const QJsonObject& event)
{
  // Events come numbered from the document's log.
  m_nLastEvent = event.value(QStringLiteral("seq")).toInteger();
  m_events.push_back(event);
  // One event is added per call, so dropping one is enough to keep the bound.
  if (qsizetype(m_events.size()) > HTTP_EVENTS_KEPT)
    m_events.pop_front();
  emit Published(StreamMessage("event", event));
}

void CHttpLineModel::AddRecord(const QJsonObject& record)
{
  QJsonObject numbered = record;
  // Counting starts at 1, so since=0 matches the first record too. Numbers go on rising when old
  // records leave the queue and are not used twice in a run.
  numbered.insert(QStringLiteral("seq"), ++m_nLastRecord);
  numbered.insert(QStringLiteral("key"), QStringLiteral("run-%1").arg(m_nLastRecord));
  m_records.push_back(numbered);
  if (qsizetype(m_records.size()) > HTTP_RECORDS_KEPT)
    m_records.pop_front();
  emit Published(StreamMessage("record", numbered));
}
