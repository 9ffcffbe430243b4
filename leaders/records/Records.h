#pragma once

#include "core/measure/MeasSettings.h"
#include "core/measure/MeasStateListener.h"
#include "core/measure/Measurement.h"
#include "core/weight/WeightValue.h"

#include <QObject>
#include <array>
#include <memory>

class CRecordsTarget;
class COutputDelivery;
class CWeighingRecord;

// The leader's number in the document file.
constexpr quint16 RECS_LEADER_ID = 2;
// The version of the leader's own part of the document file.
constexpr quint16 RECS_ARCHIVE_VERSION = 1;

// Stores every weighing record as a row of a database, through a delivery of its own: the
// user-interface thread only queues the row, a database that is down keeps the rows in order in a
// spool file until it is back, and the host is told once per outage. Each row's id is the set-up's
// id (made once and stored with the set-up), the run and a sequence, so a row written twice stays
// one row.
class CRecords : public QObject, public CMeasurement, public CMeasSettings, public CMeasStateListener
{
  Q_OBJECT

public:
  explicit CRecords(CMeasLeaderHost* pHost);
  // Lets the database take what waits, then ends the delivery.
  ~CRecords() override;

  // Queues the record's row: 0, or -1 when the spool is full.
  int OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                CWeightValue tare, CReadingExtra* pExtra) override;
  // The settings dialog (the desktop program only); 0 after OK, -1 after Cancel or without windows.
  int Configure() override;
  quint16 GetLeaderId() const override { return RECS_LEADER_ID; }
  // The name, the leader's version, the set-up id, the database, the lot, the nominal quantities.
  void Serialize(CArchive& ar) override;

  // "database", "lot" and "nominal", as the dialog's fields. A database URL with a password and
  // nominal quantities that cannot be read are refused.
  QStringList GetSettingKeys() const override;
  QString GetSettingHelp(const QString& strKey) const override;
  QString GetSetting(const QString& strKey) const override;
  bool SetSetting(const QString& strKey, const QString& strValue, QString& strError) override;

  // The line runs: rows a former run kept are written from now on, before any new printout.
  void OnScaleStatus(int nAddress, const CScale& scale, const QDateTime& time) override;
  // The indicator's check limits as last read, given to the rows that follow.
  void OnScaleLimits(int nAddress, const CScale& scale, const QDateTime& time) override;
  // Rows keep the limits last read while an indicator does not answer.
  void OnScaleCommError(int nAddress, bool bError, const QDateTime& lastGoodReply) override;
  // The database the rows go to: the setting, or the default file named after the set-up.
  QString GetDatabase() const;
  // The row OnReading queues for one record at nTimeMs; advances the sequence.
  CWeighingRecord MakeRecord(qint64 nTimeMs, int nAddress, const QString& strScaleName,
                             const CWeightValue& gross, const CWeightValue& tare, const CWeightValue& net);

  // Stored in the set-up file, so that the same set-up always writes under the same id.
  QString m_strSetupId;
  QString m_strDatabase;
  QString m_strLot;
  QString m_strNominal;

private:
  void StartDelivery();
  void StopDelivery();
  void OnReported(int nKind, qsizetype nRecords, const QString& strWhy, const QString& strUnkept);

  // Made anew each time the leader is loaded: rows of two runs never share an id.
  const QString m_strRunId;
  qint64 m_nSequence = 0;
  std::array<std::pair<CWeightValue, CWeightValue>, 99> m_limits;
  // The database the delivery was started for.
  QString m_strDelivering;
  std::unique_ptr<CRecordsTarget> m_pTarget;
  std::unique_ptr<COutputDelivery> m_pDelivery;
};
