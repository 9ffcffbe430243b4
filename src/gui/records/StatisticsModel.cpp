/*
 * Holds the weighing rows chosen by a filter, with their statistics, for the charts, figures and
 * report. The database, lot and nominal quantities come from the settings of one measurement in
 * the document. SetSelection builds the filter and reads everything through Reload, while Refresh
 * appends only rows that are new; both go through OpenDatabase, which keeps the connection and
 * spaces out attempts after a failure. Changed is emitted after the rows and statistics agree
 * again.
 */
#include "gui/records/StatisticsModel.h"

#include "core/doc/WevoDoc.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/records/RecordCsv.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

const QString STATS_KEY_DATABASE = QStringLiteral("database");
const QString STATS_KEY_LOT = QStringLiteral("lot");
const QString STATS_KEY_NOMINAL = QStringLiteral("nominal");

} // namespace

CStatisticsModel::CStatisticsModel(CWevoDoc* pDoc, QObject* pParent) : QObject(pParent), m_pDoc(pDoc) {}

CMeasurement* CStatisticsModel::GetRecords() const
{
  const CMeasurementMap& measurements = m_pDoc->GetMeasurements();
  // GetNext moves nPosition on by itself, and a negative position ends the walk. The first
  // measurement that has the leader id and also offers settings is taken.
  for (qsizetype nPosition = measurements.GetStartPosition(); nPosition >= 0;) {
    CMeasurement* pMeasurement = measurements.GetNext(nPosition);
    if (pMeasurement->GetLeaderId() == STATS_RECORDS_LEADER_ID && dynamic_cast<CMeasSettings*>(pMeasurement))
      return pMeasurement;
  }
  return nullptr;
}

CMeasSettings* CStatisticsModel::GetSettings() const
{
  return dynamic_cast<CMeasSettings*>(GetRecords());
}

QString CStatisticsModel::GetDatabase() const
{
  CMeasSettings* pSettings = GetSettings();
  if (!pSettings)
    return QString();
  const QString strDatabase = pSettings->GetSetting(STATS_KEY_DATABASE);
  if (!strDatabase.isEmpty())
    return strDatabase;
  return CRecordDatabase::DefaultPath(m_pDoc->GetHost().GetSetupName());
}

QString CStatisticsModel::GetCurrentLot() const
{
  CMeasSettings* pSettings = GetSettings();
  return pSettings ? pSettings->GetSetting(STATS_KEY_LOT) : QString();
}

bool CStatisticsModel::StartLot(const QString& strLot)
{
  CMeasSettings* pSettings = GetSettings();
  QString strError;
  if (!pSettings || !pSettings->SetSetting(STATS_KEY_LOT, strLot, strError))
    return false;
  m_pDoc->SetModifiedFlag(true);
  // Shows the new lot for the same address with both time limits open, and reloads.
  SetSelection(m_filter.m_nAddress, strLot, -1, -1);
  return true;
}

void CStatisticsModel::SetSelection(int nAddress, const QString& strLot, qint64 nFromMs, qint64 nToMs)
{
  m_filter = CRecordFilter();
  m_filter.m_nAddress = nAddress;
  m_filter.m_strLot = strLot;
  m_filter.m_nFromMs = nFromMs;
  m_filter.m_nToMs = nToMs;
  // Cleared first, so a list that cannot be parsed, or one without this address, leaves no
  // quantity from the previous selection.
  m_nominal = CNominalQuantity();
  if (CMeasSettings* pSettings = GetSettings()) {
    QMap<int, CNominalQuantity> quantities;
    QString strError;
    if (CNominalQuantity::ParseList(pSettings->GetSetting(STATS_KEY_NOMINAL), quantities, strError))
      m_nominal = quantities.value(nAddress);
  }
  Reload();
}

bool CStatisticsModel::OpenDatabase()
{
  const QString strDatabase = GetDatabase();
  if (strDatabase.isEmpty()) {
    m_pDatabase.reset();
    m_strError.clear();
    return false;
  }
  // The path is compared as well, because the setting can change while a connection is open.
  if (m_pDatabase && m_pDatabase->IsOpen() && strDatabase == m_strOpenDatabase)
    return true;
  m_pDatabase.reset();
  // The window only reads: a database that no row has reached yet is not made here.
  if (!CRecordDatabase::IsServerUrl(strDatabase) && !QFileInfo::exists(strDatabase)) {
    m_strError.clear();
    return false;
  }
  // After a failure the same database is left alone until STATS_RETRY_MS has passed, and
  // m_strError keeps its reason meanwhile. A different database is tried at once.
  if (m_sinceFailure.isValid() && !m_sinceFailure.hasExpired(STATS_RETRY_MS) &&
      strDatabase == m_strOpenDatabase)
    return false;
  m_strOpenDatabase = strDatabase;
  auto pDatabase = std::make_unique<CRecordDatabase>();
  if (!pDatabase->Open(strDatabase, m_strError)) {
    m_sinceFailure.start();
    return false;
  }
  m_sinceFailure.invalidate();
  m_pDatabase = std::move(pDatabase);
  return true;
}

bool CStatisticsModel::Reload()
{
  // Emptied before anything can fail, so a failed load shows no rows instead of those of an
  // earlier selection.
  m_rows.clear();
  bool bOk = m_filter.m_nAddress > 0 && OpenDatabase();
  if (bOk && !m_pDatabase->Query(m_filter, m_rows, m_strError)) {
    // Dropping the connection makes the next attempt open it afresh, once the wait started here is
    // over.
    m_pDatabase.reset();
    m_sinceFailure.start();
    bOk = false;
  }
  if (bOk)
    m_strError.clear();
  Recompute();
  emit Changed();
  return bOk;
}

bool CStatisticsModel::Refresh()
{
  if (m_filter.m_nAddress <= 0)
    return false;
  // Must be noted before OpenDatabase, which may set the pointer.
  const bool bWasOpen = m_pDatabase != nullptr;
  if (!OpenDatabase())
    return false;
  // A database that has just become reachable is read whole.
  if (!bWasOpen)
    return Reload();
  // From the last row's millisecond on, since more rows of that millisecond may have come since.
  CRecordFilter after = m_filter;
  const qint64 nLast = m_rows.empty() ? -1 : m_rows.back().m_nTimeMs;
  // With the last row at 5000 ms the query asks for rows after 4999, so rows of 5000 that are
  // already held come back too and are sorted out below.
  if (nLast >= 0)
    after.m_nAfterMs = nLast - 1;
  std::vector<CWeighingRecord> rows;
  if (!m_pDatabase->Query(after, rows, m_strError)) {
    m_pDatabase.reset();
    m_sinceFailure.start();
    emit Changed();
    return false;
  }
  qsizetype nAdded = 0;
  for (const CWeighingRecord& row : rows) {
    // Only rows of the last millisecond can be repeats; they are told apart by their id. The
    // search runs from the back, where the latest rows are.
    const bool bKnown =
        row.m_nTimeMs == nLast && std::any_of(m_rows.rbegin(), m_rows.rend(), [&](const auto& known) {
          return known.m_nTimeMs == nLast && known.m_strId == row.m_strId;
        });
    if (!bKnown) {
      m_rows.push_back(row);
      ++nAdded;
    }
  }
  // Nothing new means no recount and no signal, so regular calls do not redraw the views for
  // nothing.
  if (nAdded == 0)
    return true;
  Recompute();
  emit Changed();
  return true;
}

QStringList CStatisticsModel::GetLots(int nAddress)
{
  QStringList lots;
  QString strError;
  // An error from this query stays local, so the message about the rows shown is not replaced by
  // it.
  if (OpenDatabase())
    m_pDatabase->Lots(nAddress, lots, strError);
  return lots;
}

void CStatisticsModel::Recompute()
{
  m_stats.Compute(m_rows, GetNominal());
}

bool CStatisticsModel::ExportCsv(const QString& strPath, QString& strError) const
{
  QString strCsv = CRecordCsv::Header();
  for (const CWeighingRecord& row : m_rows)
    strCsv += CRecordCsv::Line(row);
  QSaveFile file(strPath);
  // QSaveFile replaces the target only in commit, so a failed open or write leaves an existing
  // file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(strCsv.toUtf8()) < 0 || !file.commit()) {
    strError = file.errorString();
    return false;
  }
  return true;
}
