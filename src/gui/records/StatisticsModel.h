#pragma once

#include "core/records/NominalQuantity.h"
#include "core/records/RecordStatistics.h"
#include "core/records/WeighingRecord.h"
#include "records/RecordDatabase.h"
#include "records/RecordFilter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

class CMeasSettings;
class CMeasurement;
class CWevoDoc;

// The number the Records leader is known by in set-up files.
constexpr quint16 STATS_RECORDS_LEADER_ID = 2;

// What the Statistics window shows, without the window: the document's records database, the rows
// of one indicator for a lot or a time range, their figures, and the lot the Records measurement
// gives new rows. Refresh takes only the rows that came since the last look, so following 99
// indicators live stays cheap.
class CStatisticsModel : public QObject
{
  Q_OBJECT

public:
  explicit CStatisticsModel(CWevoDoc* pDoc, QObject* pParent = nullptr);

  // The document's first Records measurement, or null when it has none.
  CMeasurement* GetRecords() const;
  // The database its rows go to; "" without a Records measurement.
  QString GetDatabase() const;
  // The lot new rows get.
  QString GetCurrentLot() const;
  // Starts a new lot now: the Records measurement gives it to every row from here on, the document
  // is marked modified, and the view follows the new lot. False without a Records measurement.
  bool StartLot(const QString& strLot);

  // Chooses the rows: one address, a lot (null: all lots), a range in UTC ms (-1: open). Reloads.
  void SetSelection(int nAddress, const QString& strLot, qint64 nFromMs, qint64 nToMs);
  int GetAddress() const { return m_filter.m_nAddress; }
  const CRecordFilter& GetFilter() const { return m_filter; }
  // Reads every row of the selection anew; false with the reason in GetError().
  bool Reload();
  // Adds the rows written since the last look; emits Changed when there were any.
  bool Refresh();
  // The lots the indicator at nAddress has rows of.
  QStringList GetLots(int nAddress);

  const std::vector<CWeighingRecord>& GetRows() const { return m_rows; }
  const CRecordStatistics& GetStatistics() const { return m_stats; }
  // The nominal quantity set for the indicator, or null.
  const CNominalQuantity* GetNominal() const { return m_nominal.IsValid() ? &m_nominal : nullptr; }
  QString GetError() const { return m_strError; }
  // Writes the rows shown as CSV; false with the reason in strError.
  bool ExportCsv(const QString& strPath, QString& strError) const;

signals:
  // The rows or their figures changed.
  void Changed();

private:
  CMeasSettings* GetSettings() const;
  bool OpenDatabase();
  void Recompute();

  CWevoDoc* m_pDoc;
  CRecordFilter m_filter;
  std::unique_ptr<CRecordDatabase> m_pDatabase;
  QString m_strOpenDatabase;
  std::vector<CWeighingRecord> m_rows;
  CRecordStatistics m_stats;
  CNominalQuantity m_nominal;
  QString m_strError;
  // After a failed connection the window waits this long before it tries again, so that a server
  // that does not answer holds up the user-interface thread at most once in that time.
  static constexpr qint64 STATS_RETRY_MS = 30000;
  QElapsedTimer m_sinceFailure;
};
