#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <deque>
#include <memory>
#include <optional>

class CRecordDatabase;

// The version of the JSON the web view's API speaks; a change that breaks a reader raises it.
constexpr int HTTP_API_VERSION = 1;
// How many events and records the view keeps for readers that ask for them.
constexpr qsizetype HTTP_EVENTS_KEPT = 1000;
constexpr qsizetype HTTP_RECORDS_KEPT = 100;

// What the web view shows, on the server's thread: the line, one object per configured
// indicator, the latest events and records. It is filled only through its slots, with copies the
// line's thread of control sends, so no reader ever touches a scale record. Every change is also
// published as one Server-Sent Events message.
class CHttpLineModel : public QObject
{
  Q_OBJECT

public:
  explicit CHttpLineModel(bool bControl, QObject* pParent = nullptr);
  ~CHttpLineModel() override;

  QJsonObject Line() const;
  QJsonArray Indicators() const;
  std::optional<QJsonObject> Indicator(int nAddress) const;
  // Whether an indicator is configured at nAddress.
  bool HasIndicator(int nAddress) const { return m_indicators.contains(nAddress); }
  bool IsLineOnline() const;
  // The events (numbered by the document's log) or records with a sequence number above nSince, oldest first,
  // and the number a reader passes next time.
  QJsonObject Events(qint64 nSince) const;
  // Records come from the records database once one is set: the latest rows of the last day, or
  // those stored from the UTC time nSince (ms) on, each with its time as its number.
  QJsonObject Records(qint64 nSince);
  // The messages that bring a new stream reader up to date: the line and every indicator.
  QList<QByteArray> Snapshot() const;

  // One Server-Sent Events message: the event name and the object as one line of data.
  static QByteArray StreamMessage(const char* pszEvent, const QJsonObject& data);

public slots:
  void SetLine(const QJsonObject& line);
  void SetIndicator(int nAddress, const QJsonObject& indicator);
  void RemoveIndicator(int nAddress);
  void AddEvent(const QJsonObject& event);
  void AddRecord(const QJsonObject& record);
  // Reads records from strDatabase from now on; it is opened on this thread when first read.
  void SetRecordsDatabase(const QString& strDatabase);

signals:
  // A change as a stream message, for every stream reader.
  void Published(const QByteArray& message);

private:
  QJsonObject DatabaseRecords(qint64 nSince);
  static QJsonObject Since(const std::deque<QJsonObject>& items, qint64 nSince, qint64 nLast,
                           const char* pszKey);

  bool m_bControl;
  QJsonObject m_line;
  QMap<int, QJsonObject> m_indicators;
  std::deque<QJsonObject> m_events;
  std::deque<QJsonObject> m_records;
  qint64 m_nLastEvent = 0;
  qint64 m_nLastRecord = 0;
  QString m_strDatabase;
  std::unique_ptr<CRecordDatabase> m_pDatabase;
};
