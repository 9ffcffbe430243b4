#pragma once

#include "cli/run/RunObserver.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>

class CEventEntry;
class CIndicatorHealth;
class CWeightValue;
class CWevoDoc;

// The line as the web view sees it, taken on the document's thread: the scale records, the
// document's health table and its event log. It passes every run event on to the run's own
// observer, and sends copies of what changed (the line, an indicator, an event, a record) as
// signals to the web server's thread. It also carries out the control requests the server has
// checked, through the document, as the panel's keys and limits dialog do, and logs each.
class CHttpLineFeed : public QObject, public CRunObserver
{
  Q_OBJECT

public:
  // pNext (may be null) gets every event first and must outlive the feed.
  explicit CHttpLineFeed(CRunObserver* pNext, QObject* pParent = nullptr);

  // Starts on the open document pDoc: the line, every configured indicator and the events logged
  // so far are sent, then each change. Detach before the document closes.
  void Attach(CWevoDoc* pDoc);
  void Detach();

  void OnStatus(int nAddress, const CScale& scale) override;
  void OnLimits(int nAddress, const CScale& scale) override;
  void OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                 const CWeightValue& tare, const CWeightValue& net) override;
  void OnTraffic(const QString& strText) override;
  void OnDisplay(const QString& strOutputName, const QString& strText) override;
  void OnLateReply(int nAddress, int nType, const QString& strText) override;
  void OnOutputReport(int nKind, const QString& strOutputName, qsizetype nRecords,
                      const QString& strText) override;
  void OnEvent(const CEventEntry& entry) override;

  // A weight as the API gives it: the form of `run --events` and the panel's text of it.
  static QJsonObject WeightObject(const CWeightValue& value);
  // The records database the set-up's Records measurement writes to, or "" when it has none.
  static QString RecordsDatabase(CWevoDoc& doc);

  // The indicator's object as the API gives it; pHealth null: off-line, no counts.
  static QJsonObject IndicatorObject(int nAddress, const CScale& scale, const CIndicatorHealth* pHealth);

public slots:
  void PressKey(int nAddress, const QString& strKey, const QString& strCommand, const QString& strClient);
  void SendLimits(int nAddress, double dUnder, double dOver, double dTare, int nUnit,
                  const QString& strClient);

signals:
  void LineChanged(const QJsonObject& line);
  void IndicatorChanged(int nAddress, const QJsonObject& indicator);
  void IndicatorRemoved(int nAddress);
  void EventAdded(const QJsonObject& event);
  void RecordAdded(const QJsonObject& record);
  // The records are read from this database (Attach finds it).
  void RecordsDatabaseFound(const QString& strDatabase);

private:
  void PublishIndicator(int nAddress);
  void PublishIndicators();
  void PublishLine();
  void PublishEvent(const CEventEntry& entry);

  CRunObserver m_quiet;
  CRunObserver* m_pNext;
  CWevoDoc* m_pDoc = nullptr;
  QHash<int, QJsonObject> m_sent;
  QJsonObject m_line;
  qint64 m_nLastEvent = 0;
};
