/*
 * Turns each reading into a weighing record with its limits, verdict and lot, and queues it for
 * the database through a delivery with a spool file. OnScaleLimits keeps the limits that
 * MakeRecord puts into later records. OnScaleStatus and OnReading both call StartDelivery, which
 * builds the target and delivery when there are none and builds them anew when the database has
 * changed. What the delivery reports comes back through OnReported, which words it for the host.
 */
#include "leaders/records/Records.h"

#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/doc/Scale.h"
#include "core/measure/MeasLeaderHost.h"
#include "core/output/OutputDeliveries.h"
#include "core/output/OutputDelivery.h"
#include "core/records/NominalQuantity.h"
#include "core/records/WeighingRecord.h"
#include "leaders/records/RecordsDlg.h"
#include "leaders/records/RecordsStrings.h"
#include "leaders/records/RecordsTarget.h"
#include "records/RecordDatabase.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QUuid>

namespace {

QString NewId()
{
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// The set-up id is replaced by the stored one when Serialize loads; the run id is not stored, so
// it is new for each object.
CRecords::CRecords(CMeasLeaderHost* pHost) : CMeasurement(pHost), m_strSetupId(NewId()), m_strRunId(NewId())
{
}

CRecords::~CRecords()
{
  StopDelivery();
}

QString CRecords::GetDatabase() const
{
  if (!m_strDatabase.isEmpty())
    return m_strDatabase;
  // Worked out at each call: with no database set the path follows the set-up's name, and
  // StartDelivery sees a change.
  return CRecordDatabase::DefaultPath(m_pHost ? m_pHost->GetSetupName() : QString());
}

void CRecords::OnScaleStatus(int, const CScale&, const QDateTime&)
{
  StartDelivery();
}

void CRecords::OnScaleLimits(int nAddress, const CScale& scale, const QDateTime&)
{
  // Addresses count from 1, so address 3 uses slot 2; one outside the table is ignored.
  if (nAddress >= 1 && nAddress <= static_cast<int>(m_limits.size()))
    m_limits[static_cast<size_t>(nAddress - 1)] = {scale.m_under, scale.m_over};
}

void CRecords::OnScaleCommError(int, bool, const QDateTime&) {}

CWeighingRecord CRecords::MakeRecord(qint64 nTimeMs, int nAddress, const QString& strScaleName,
                                     const CWeightValue& gross, const CWeightValue& tare,
                                     const CWeightValue& net)
{
  CWeighingRecord record;
  record.m_strSetupId = m_strSetupId;
  // Counted up whatever Submit answers later, and not stored: the run id keeps ids apart when the
  // count starts over. With set-up S and run R, number 7 gives S:R:7, and a block written again
  // keeps that id.
  record.m_nSequence = ++m_nSequence;
  record.m_strId = m_strSetupId + u':' + m_strRunId + u':' + QString::number(record.m_nSequence);
  record.m_nTimeMs = nTimeMs;
  record.m_strSetup = m_pHost ? m_pHost->GetSetupName() : QString();
  record.m_nAddress = nAddress;
  record.m_strScale = strScaleName;
  record.m_gross = gross;
  record.m_tare = tare;
  record.m_net = net;
  if (nAddress >= 1 && nAddress <= static_cast<int>(m_limits.size())) {
    record.m_lower = m_limits[static_cast<size_t>(nAddress - 1)].first;
    record.m_upper = m_limits[static_cast<size_t>(nAddress - 1)].second;
  }
  // Judged on the net weight, after the limits are filled in; an address outside the table leaves
  // them as the record was created with.
  record.m_nVerdict = CWeighingRecord::Verdict(net, record.m_lower, record.m_upper);
  record.m_strLot = m_strLot;
  return record;
}

int CRecords::OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                        CWeightValue tare, CReadingExtra*)
{
  StartDelivery();
  // The order is gross, tare, net here but gross, net, tare in OnReading: all three have one type,
  // so a mix-up would compile.
  const QByteArray block =
      MakeRecord(QDateTime::currentMSecsSinceEpoch(), nAddress, strScaleName, gross, tare, net).ToBlock();
  return m_pDelivery->Submit(block.constData(), static_cast<quint32>(block.size()));
}

void CRecords::StartDelivery()
{
  const QString strDatabase = GetDatabase();
  if (m_pDelivery && strDatabase == m_strDelivering)
    return;
  StopDelivery();
  m_strDelivering = strDatabase;
  m_pTarget = std::make_unique<CRecordsTarget>(strDatabase);
  m_pDelivery = std::make_unique<COutputDelivery>(m_pTarget.get());
  // Connected before Start, so no early report is missed.
  connect(m_pDelivery.get(), &COutputDelivery::Reported, this, &CRecords::OnReported);
  // The spool belongs to this set-up and this database, so a set-up finds its rows again.
  const QByteArray key = "records\n" + m_strSetupId.toUtf8() + '\n' + strDatabase.toUtf8();
  // Ten bytes of the hash, 20 hex digits, go into the file name. Another key text or length would
  // give another name, and records waiting in the old file would not be found.
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20);
  m_pDelivery->Start(COutputDeliveries::GetSpoolDirectory() + QStringLiteral("/records-") +
                     QString::fromLatin1(hash) + QStringLiteral(".spool"));
}

void CRecords::StopDelivery()
{
  if (!m_pDelivery)
    return;
  // The delivery was given a bare pointer to the target, so it is stopped and destroyed first.
  m_pDelivery->Stop();
  m_pDelivery.reset();
  m_pTarget.reset();
}

void CRecords::OnReported(int nKind, qsizetype nRecords, const QString&, const QString& strUnkept)
{
  if (!m_pHost)
    return;
  QString strText;
  const QString strCount = QString::number(nRecords);
  switch (nKind) {
  case OUTPUT_REPORT_FAILED: {
    const QString strLast = m_pTarget ? m_pTarget->GetLastError() : QString();
    strText = strUnkept.isEmpty() ? RECS_REPORT_FAILED.arg(m_strName, strCount, strLast)
                                  : RECS_REPORT_FAILED_UNKEPT.arg(m_strName, strCount, strUnkept, strLast);
    break;
  }
  case OUTPUT_REPORT_NOT_KEPT:
    strText = RECS_REPORT_NOT_KEPT.arg(m_strName, strCount, strUnkept);
    break;
  case OUTPUT_REPORT_RECOVERED:
    strText = RECS_REPORT_RECOVERED.arg(m_strName).arg(nRecords);
    break;
  case OUTPUT_REPORT_SPOOL_FULL:
    strText = RECS_REPORT_SPOOL_FULL.arg(m_strName).arg(nRecords);
    break;
  case OUTPUT_REPORT_KEPT:
    strText = RECS_REPORT_KEPT.arg(m_strName).arg(nRecords);
    break;
  // Any kind without a case above is told as lost records.
  default:
    strText = RECS_REPORT_LOST.arg(m_strName).arg(nRecords);
    break;
  }
  m_pHost->Report(nKind, m_strName, nRecords, strText.trimmed());
}

int CRecords::Configure()
{
  // A run without windows (the command line) has no application for a dialog.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return -1;
  CRecordsDlg dlg(this);
  if (dlg.exec() != QDialog::Accepted)
    return -1;
  return 0;
}

QStringList CRecords::GetSettingKeys() const
{
  return {RECS_KEY_DATABASE, RECS_KEY_LOT, RECS_KEY_NOMINAL};
}

QString CRecords::GetSettingHelp(const QString& strKey) const
{
  if (strKey == RECS_KEY_DATABASE)
    return RECS_HELP_DATABASE;
  if (strKey == RECS_KEY_LOT)
    return RECS_HELP_LOT;
  if (strKey == RECS_KEY_NOMINAL)
    return RECS_HELP_NOMINAL;
  return QString();
}

QString CRecords::GetSetting(const QString& strKey) const
{
  // The text as set, empty for the default; GetDatabase gives the path in use.
  if (strKey == RECS_KEY_DATABASE)
    return m_strDatabase;
  if (strKey == RECS_KEY_LOT)
    return m_strLot;
  if (strKey == RECS_KEY_NOMINAL)
    return m_strNominal;
  return QString();
}

bool CRecords::SetSetting(const QString& strKey, const QString& strValue, QString& strError)
{
  if (strKey == RECS_KEY_DATABASE) {
    // Serialize writes this text to the set-up file, so one with a password is turned away before
    // it is kept.
    if (CRecordDatabase::HasPassword(strValue)) {
      strError = RECS_PASSWORD_REFUSED;
      return false;
    }
    m_strDatabase = strValue.trimmed();
    return true;
  }
  if (strKey == RECS_KEY_LOT) {
    m_strLot = strValue;
    return true;
  }
  if (strKey == RECS_KEY_NOMINAL) {
    // Parsed only as a check: the map is dropped and the text kept. A bad list leaves the old one
    // in place.
    QMap<int, CNominalQuantity> quantities;
    if (!CNominalQuantity::ParseList(strValue, quantities, strError))
      return false;
    m_strNominal = strValue.trimmed();
    return true;
  }
  strError = RECS_UNKNOWN_SETTING.arg(strKey, GetSettingKeys().join(QStringLiteral(", ")));
  return false;
}

void CRecords::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << m_strName << RECS_ARCHIVE_VERSION << m_strSetupId << m_strDatabase << m_strLot << m_strNominal;
    return;
  }
  quint16 nVersion = 0;
  ar >> m_strName >> nVersion;
  // Checked before the rest is read, since what follows is laid out for this version only. The
  // constant must be written as a quint16, as it is read back as one.
  if (nVersion != RECS_ARCHIVE_VERSION)
    throw CArchiveException(CArchiveException::badSchema, ar.GetFilePath());
  ar >> m_strSetupId >> m_strDatabase >> m_strLot >> m_strNominal;
}
