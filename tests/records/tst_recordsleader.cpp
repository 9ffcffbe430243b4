/*
 * Drives the records module from outside: a measurement is created with a host, given readings,
 * and its rows are read back through a separate database connection. A reading is accepted at once
 * and its row is written later, so the tests poll the database, or destroy the measurement and
 * then look. Reports of failure, recovery and rows kept or lost are collected by the host, which
 * must outlive the measurement. The later tests lock the SQLite file from a second connection to
 * see how waiting rows are queued, kept over a restart or counted as lost.
 */
#include "core/doc/Archive.h"
#include "core/doc/Scale.h"
#include "core/measure/MeasStateListener.h"
#include "core/output/OutputDelivery.h"
#include "core/records/WeighingRecord.h"
#include "records/RecordDatabase.h"
#include "tests/core/output/WriteObstacles.h"
#include "tests/support/RecordsHost.h"

#include <QBuffer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

namespace {

CWeightValue Grams(double dValue)
{
  CWeightValue value;
  value.m_dValue = dValue;
  value.m_nUnit = WEIGHT_UNIT_G;
  value.m_nDecimals = 1;
  value.m_bValid = 1;
  value.Format();
  value.ToKg();
  return value;
}

// Feeds one record of nAddress with the net dNet, as the document does.
int Feed(CMeasurement& measurement, int nAddress, double dNet)
{
  // Gross is the net plus the fixed tare of 10, so a net of 498.5 gives 508.5. The tests expect 0
  // even while the database is locked, so this result says nothing about whether the row is
  // stored.
  CReadingExtra extra;
  return measurement.OnReading(nAddress, QStringLiteral("Scale %1").arg(nAddress), Grams(dNet + 10),
                               Grams(dNet), Grams(10), &extra);
}

std::vector<CWeighingRecord> Rows(const QString& strDatabase)
{
  // The file is looked for first because Open would create a missing one. A file that is missing
  // or cannot be opened gives an empty list, so a polling test just tries again.
  std::vector<CWeighingRecord> rows;
  CRecordDatabase db;
  QString strError;
  if (QFileInfo::exists(strDatabase) && db.Open(strDatabase, strError))
    db.Query(CRecordFilter(), rows, strError);
  return rows;
}

QList<double> Nets(const std::vector<CWeighingRecord>& rows)
{
  QList<double> nets;
  for (const CWeighingRecord& row : rows)
    nets << row.m_net.m_dValue;
  return nets;
}

CMeasSettings& Settings(CMeasurement& measurement)
{
  // Casts across to a second base of the same object. The result is dereferenced, so the
  // measurement must implement CMeasSettings.
  return *dynamic_cast<CMeasSettings*>(&measurement);
}

} // namespace

class TestRecordsLeader : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void init();
  void settings_data();
  void settings();
  void keepsItsSettingsInTheSetup();
  void storesEveryRecord();
  void defaultDatabaseIsNamedAfterTheSetup();
  void verdictFromTheLimitsLastRead();
  void databaseDownForAWhile();
  void rowsKeptOverARestart();
  void spoolThatCannotKeepIsSaid();

private:
  std::unique_ptr<CMeasurement> Make(const QString& strDatabase);

  CRecordsLeaderModule m_module;
  std::unique_ptr<CRecordsHost> m_pHost;
  std::unique_ptr<QTemporaryDir> m_pDir;
  QString m_strDatabase;
};

void TestRecordsLeader::initTestCase()
{
  QVERIFY2(m_module.Load(), qPrintable(m_module.GetError()));
}

void TestRecordsLeader::init()
{
  m_pDir = std::make_unique<QTemporaryDir>();
  m_strDatabase = m_pDir->filePath(QStringLiteral("records.sqlite"));
  m_pHost = std::make_unique<CRecordsHost>();
}

std::unique_ptr<CMeasurement> TestRecordsLeader::Make(const QString& strDatabase)
{
  std::unique_ptr<CMeasurement> pRecords = m_module.Create(m_pHost.get());
  // A null result is handed back for the caller to check. The name set below is the one looked for
  // in failure reports.
  if (!pRecords)
    return pRecords;
  pRecords->m_strName = QStringLiteral("quality");
  QString strError;
  Settings(*pRecords).SetSetting(QStringLiteral("database"), strDatabase, strError);
  return pRecords;
}

void TestRecordsLeader::settings_data()
{
  // The reason column is a piece of text that the error must contain, so a refusal has to point to
  // its cause: the variable to use for a password, the bad part of a nominal list, or the known
  // keys.
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<bool>("taken");
  QTest::addColumn<QString>("reason");
  QTest::newRow("sqlite path") << "database"
                               << "/srv/q/line.sqlite" << true << "";
  QTest::newRow("url without password") << "database"
                                        << "postgresql://wevo@db:5432/quality" << true << "";
  QTest::newRow("url with a password") << "database"
                                       << "postgresql://wevo:pw@db/quality" << false << "PGPASSFILE";
  QTest::newRow("url with a password in the query")
      << "database"
      << "postgresql://wevo@db/q?password=pw" << false << "PGPASSFILE";
  QTest::newRow("lot") << "lot"
                       << "L-2026-12-18" << true << "";
  QTest::newRow("nominal") << "nominal"
                           << "05=500 g;12=1 kg" << true << "";
  QTest::newRow("nominal in a volume") << "nominal"
                                       << "05=500 ml" << false << "500 ml";
  QTest::newRow("nominal for address 100") << "nominal"
                                           << "100=500 g" << false << "100=500 g";
  QTest::newRow("unknown key") << "colour"
                               << "red" << false << "database, lot, nominal";
}

void TestRecordsLeader::settings()
{
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(bool, taken);
  QFETCH(QString, reason);
  std::unique_ptr<CMeasurement> pRecords = Make(QString());
  QVERIFY(pRecords);
  QCOMPARE(pRecords->GetLeaderId(), quint16(2));
  CMeasSettings& settings = Settings(*pRecords);
  QCOMPARE(settings.GetSettingKeys(), (QStringList{"database", "lot", "nominal"}));
  QString strError;
  // A refused value must not be stored: the key still reads as empty afterwards, because Make set
  // nothing but a null database.
  QCOMPARE(settings.SetSetting(key, value, strError), taken);
  QCOMPARE(settings.GetSetting(key), taken ? value : QString());
  QVERIFY2(strError.contains(reason), qPrintable(strError));
  // Whatever was refused, the password never shows in the error.
  QVERIFY(!strError.contains(QLatin1String(":pw@")));
}

void TestRecordsLeader::keepsItsSettingsInTheSetup()
{
  std::unique_ptr<CMeasurement> pRecords = Make(QStringLiteral("postgresql://wevo@db/quality"));
  QString strError;
  Settings(*pRecords).SetSetting(QStringLiteral("lot"), QStringLiteral("L7"), strError);
  Settings(*pRecords).SetSetting(QStringLiteral("nominal"), QStringLiteral("05=500 g"), strError);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    CArchive ar(&buffer, ARCHIVE_STORE);
    pRecords->Serialize(ar);
  }
  buffer.close();
  buffer.open(QIODevice::ReadOnly);
  // Create is called directly and not through Make, so the name and settings compared below can
  // only come from the archive.
  std::unique_ptr<CMeasurement> pBack = m_module.Create(m_pHost.get());
  CArchive ar(&buffer, ARCHIVE_LOAD);
  pBack->Serialize(ar);
  QCOMPARE(pBack->m_strName, QStringLiteral("quality"));
  for (const QString& strKey : Settings(*pRecords).GetSettingKeys())
    QCOMPARE(Settings(*pBack).GetSetting(strKey), Settings(*pRecords).GetSetting(strKey));
  // Loading must use up exactly what storing wrote; bytes left over would mean that the two sides
  // differ.
  QVERIFY(buffer.atEnd());

  // Rows of both write under the one set-up id.
  const QString strFile = m_pDir->filePath(QStringLiteral("same.sqlite"));
  Settings(*pRecords).SetSetting(QStringLiteral("database"), strFile, strError);
  Settings(*pBack).SetSetting(QStringLiteral("database"), strFile, strError);
  QCOMPARE(Feed(*pRecords, 5, 500), 0);
  QCOMPARE(Feed(*pBack, 5, 501), 0);
  // Nothing polls here: ending a measurement must finish its waiting writes, so both rows are in
  // the file when it is read.
  pRecords.reset();
  pBack.reset();
  const std::vector<CWeighingRecord> rows = Rows(strFile);
  QCOMPARE(rows.size(), size_t(2));
  QCOMPARE(rows[0].m_strSetupId, rows[1].m_strSetupId);
  QVERIFY(rows[0].m_strId != rows[1].m_strId);
}

void TestRecordsLeader::storesEveryRecord()
{
  std::unique_ptr<CMeasurement> pRecords = Make(m_strDatabase);
  QString strError;
  QVERIFY(Settings(*pRecords).SetSetting(QStringLiteral("lot"), QStringLiteral("L1"), strError));
  QCOMPARE(Feed(*pRecords, 5, 498.5), 0);
  QCOMPARE(Feed(*pRecords, 12, 1001), 0);
  // The lot changes while earlier rows may still be waiting. Each row must carry the lot in force
  // when it was fed: L1 for the first two, L2 for the third.
  QVERIFY(Settings(*pRecords).SetSetting(QStringLiteral("lot"), QStringLiteral("L2"), strError));
  QCOMPARE(Feed(*pRecords, 5, 502), 0);
  QTRY_COMPARE(Rows(m_strDatabase).size(), size_t(3));
  const std::vector<CWeighingRecord> rows = Rows(m_strDatabase);
  QCOMPARE(Nets(rows), (QList<double>{498.5, 1001, 502}));
  QCOMPARE(rows[0].m_nAddress, 5);
  QCOMPARE(rows[1].m_nAddress, 12);
  QCOMPARE(rows[1].m_strScale, QStringLiteral("Scale 12"));
  QCOMPARE(rows[0].m_strSetup, QStringLiteral("line-1"));
  QCOMPARE(rows[0].m_strLot, QStringLiteral("L1"));
  QCOMPARE(rows[2].m_strLot, QStringLiteral("L2"));
  QCOMPARE(rows[0].m_gross.m_dValue, 508.5);
  QCOMPARE(rows[0].m_tare.m_dValue, 10.0);
  QVERIFY(rows[0].m_nSequence < rows[2].m_nSequence);
  const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
  QVERIFY(rows[0].m_nTimeMs <= nNow && rows[0].m_nTimeMs > nNow - 60000);
  QVERIFY(m_pHost->m_kinds.isEmpty());
}

void TestRecordsLeader::defaultDatabaseIsNamedAfterTheSetup()
{
  std::unique_ptr<CMeasurement> pRecords = Make(QString());
  QCOMPARE(Feed(*pRecords, 7, 250), 0);
  pRecords.reset();
  // The test environment must set XDG_DATA_HOME and leave STATE_DIRECTORY unset, since the latter
  // would take precedence.
  const QString strDefault =
      qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/wevo/records/line-1.sqlite");
  QCOMPARE(CRecordDatabase::DefaultPath(QStringLiteral("line-1")), strDefault);
  // This file lies outside the temporary folder and can hold rows of earlier runs, so no exact
  // count is tested and only the last row, the newest, is looked at.
  QVERIFY(!Rows(strDefault).empty());
  QCOMPARE(Rows(strDefault).back().m_nAddress, 7);
}

void TestRecordsLeader::verdictFromTheLimitsLastRead()
{
  std::unique_ptr<CMeasurement> pRecords = Make(m_strDatabase);
  auto* pListener = dynamic_cast<CMeasStateListener*>(pRecords.get());
  QVERIFY(pListener);
  CScale scale;
  scale.m_under = Grams(495);
  scale.m_over = Grams(505);
  pListener->OnScaleLimits(5, scale, QDateTime::currentDateTime());
  // Both limits belong to the accepted range: 494.9 is under, 495.0 and 505.0 are accepted, 505.1
  // is over.
  for (double dNet : {494.9, 495.0, 505.0, 505.1})
    QCOMPARE(Feed(*pRecords, 5, dNet), 0);
  // Limits are held for each address. Address 12 was given none, so its row has no verdict and no
  // valid limits.
  QCOMPARE(Feed(*pRecords, 12, 500), 0);
  // Limits in another unit than the net give no verdict, but are kept with the row.
  CWeightValue kg = Grams(0.5);
  kg.m_nUnit = WEIGHT_UNIT_KG;
  scale.m_under = kg;
  pListener->OnScaleLimits(5, scale, QDateTime::currentDateTime());
  // A communication error must not drop the limits read before: the row fed next still carries the
  // lower limit in kg.
  pListener->OnScaleCommError(5, true, QDateTime());
  QCOMPARE(Feed(*pRecords, 5, 500), 0);
  QTRY_COMPARE(Rows(m_strDatabase).size(), size_t(6));
  const std::vector<CWeighingRecord> rows = Rows(m_strDatabase);
  QList<int> verdicts;
  for (const CWeighingRecord& row : rows)
    verdicts << row.m_nVerdict;
  QCOMPARE(verdicts, (QList<int>{RECORD_VERDICT_UNDER, RECORD_VERDICT_ACCEPT, RECORD_VERDICT_ACCEPT,
                                 RECORD_VERDICT_OVER, RECORD_VERDICT_NONE, RECORD_VERDICT_NONE}));
  QCOMPARE(rows[0].m_lower.m_dValue, 495.0);
  QCOMPARE(rows[0].m_upper.m_dValue, 505.0);
  QVERIFY(!rows[4].m_lower.m_bValid);
  QCOMPARE(rows[5].m_lower.m_strUnit, QStringLiteral("kg"));
}

void TestRecordsLeader::databaseDownForAWhile()
{
  std::unique_ptr<CMeasurement> pRecords = Make(m_strDatabase);
  QCOMPARE(Feed(*pRecords, 5, 500), 0);
  QTRY_COMPARE(Rows(m_strDatabase).size(), size_t(1));

  // Another program holds the file: every write waits in vain and fails.
  QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blocker"));
  blocker.setDatabaseName(m_strDatabase);
  QVERIFY(blocker.open());
  QVERIFY(QSqlQuery(blocker).exec(QStringLiteral("BEGIN EXCLUSIVE")));
  for (double dNet : {501.0, 502.0, 503.0})
    QCOMPARE(Feed(*pRecords, 5, dNet), 0);
  // An attempt first waits for the lock before it fails, so the report gets 20 seconds instead of
  // the usual five.
  QTRY_VERIFY_WITH_TIMEOUT(m_pHost->m_kinds.contains(OUTPUT_REPORT_FAILED), 20000);
  QVERIFY2(m_pHost->m_texts.first().contains(QLatin1String("quality")), qPrintable(m_pHost->m_texts.first()));
  // Readings that arrive after the failure was reported are accepted too and join the waiting
  // rows, without a second failure report.
  for (double dNet : {504.0, 505.0})
    QCOMPARE(Feed(*pRecords, 12, dNet), 0);
  QVERIFY(QSqlQuery(blocker).exec(QStringLiteral("ROLLBACK")));
  blocker.close();
  // The last handle is cleared before removeDatabase, which would otherwise find the connection
  // still in use.
  blocker = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("blocker"));

  QTRY_VERIFY_WITH_TIMEOUT(m_pHost->m_kinds.contains(OUTPUT_REPORT_RECOVERED), 20000);
  QCOMPARE(m_pHost->m_kinds, (QList<int>{OUTPUT_REPORT_FAILED, OUTPUT_REPORT_RECOVERED}));
  // Five rows waited: 501 to 503 from before the report, 504 and 505 from after it. 500 was
  // already stored.
  QCOMPARE(m_pHost->m_counts.last(), 5);
  QCOMPARE(Nets(Rows(m_strDatabase)), (QList<double>{500, 501, 502, 503, 504, 505}));
}

void TestRecordsLeader::rowsKeptOverARestart()
{
  std::unique_ptr<CMeasurement> pRecords = Make(m_strDatabase);
  QCOMPARE(Feed(*pRecords, 5, 500), 0);
  QTRY_COMPARE(Rows(m_strDatabase).size(), size_t(1));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The saved state is loaded by two later measurements, which makes them the same set-up as
    // this one; the kept rows are found again that way.
    CArchive ar(&buffer, ARCHIVE_STORE);
    pRecords->Serialize(ar);
  }
  // Another program holds the file while the program runs and ends: the rows wait in the spool file.
  QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blocker"));
  blocker.setDatabaseName(m_strDatabase);
  QVERIFY(blocker.open());
  QVERIFY(QSqlQuery(blocker).exec(QStringLiteral("BEGIN EXCLUSIVE")));
  std::unique_ptr<CMeasurement> pAgain = m_module.Create(m_pHost.get());
  buffer.close();
  buffer.open(QIODevice::ReadOnly);
  {
    CArchive ar(&buffer, ARCHIVE_LOAD);
    pAgain->Serialize(ar);
  }
  pRecords.reset();
  for (double dNet : {501.0, 502.0})
    QCOMPARE(Feed(*pAgain, 5, dNet), 0);
  QTRY_VERIFY_WITH_TIMEOUT(m_pHost->m_kinds.contains(OUTPUT_REPORT_FAILED), 20000);
  // Ending now, with the file still locked, must move the two waiting rows to the spool and report
  // them as kept.
  pAgain.reset();
  QCOMPARE(m_pHost->m_kinds.last(), int(OUTPUT_REPORT_KEPT));
  QCOMPARE(m_pHost->m_counts.last(), 2);
  QVERIFY(QSqlQuery(blocker).exec(QStringLiteral("ROLLBACK")));
  blocker.close();
  blocker = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("blocker"));

  // The next start of the same set-up writes the kept rows first.
  std::unique_ptr<CMeasurement> pNext = m_module.Create(m_pHost.get());
  buffer.seek(0);
  {
    CArchive ar(&buffer, ARCHIVE_LOAD);
    pNext->Serialize(ar);
  }
  // 503 is new while 501 and 502 come from the spool; the final order shows that kept rows go in
  // before new ones.
  QCOMPARE(Feed(*pNext, 5, 503), 0);
  QTRY_COMPARE(Rows(m_strDatabase).size(), size_t(4));
  QCOMPARE(Nets(Rows(m_strDatabase)), (QList<double>{500, 501, 502, 503}));
}

// The spool's folder takes no file while the database is held: the failure says that the rows
// cannot be kept, where and why, and the end counts exactly those rows lost.
void TestRecordsLeader::spoolThatCannotKeepIsSaid()
{
  const QString strSpool = m_pDir->filePath(QStringLiteral("state/wevo/spool"));
  QVERIFY(QDir().mkpath(strSpool));
  // The spool folder comes from the environment, so this is set before the measurement is made.
  // With STATE_DIRECTORY out of the way it is wevo/spool below XDG_STATE_HOME, the folder made
  // above.
  qunsetenv("STATE_DIRECTORY");
  qputenv("XDG_STATE_HOME", QFile::encodeName(m_pDir->filePath(QStringLiteral("state"))));
  CReadOnlyDirectory readOnly(strSpool);
  if (!readOnly.IsSet())
    QSKIP("the spool folder cannot be made read-only here");
  std::unique_ptr<CMeasurement> pRecords = Make(m_strDatabase);
  QCOMPARE(Feed(*pRecords, 5, 500), 0);
  QTRY_COMPARE(Rows(m_strDatabase).size(), size_t(1));

  QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blocker"));
  blocker.setDatabaseName(m_strDatabase);
  QVERIFY(blocker.open());
  QVERIFY(QSqlQuery(blocker).exec(QStringLiteral("BEGIN EXCLUSIVE")));
  for (double dNet : {501.0, 502.0, 503.0})
    QCOMPARE(Feed(*pRecords, 5, dNet), 0);
  QTRY_VERIFY_WITH_TIMEOUT(m_pHost->m_kinds.contains(OUTPUT_REPORT_FAILED), 20000);
  // Permission bits do not stop root, so for root the expected reason is a read-only file system;
  // for other users it is denied access.
  const QString strWhy = qt_error_string(::geteuid() == 0 ? EROFS : EACCES);
  QVERIFY2(m_pHost->m_texts.first().contains(
               QStringLiteral(", and they cannot be kept: %1: %2.").arg(strSpool, strWhy)),
           qPrintable(m_pHost->m_texts.first()));
  pRecords.reset();
  // No report of kept rows may appear. The count is 3, for 501 to 503, because 500 was stored
  // before the lock.
  QCOMPARE(m_pHost->m_kinds, (QList<int>{OUTPUT_REPORT_FAILED, OUTPUT_REPORT_LOST}));
  QCOMPARE(m_pHost->m_counts.last(), 3);
  QVERIFY(QSqlQuery(blocker).exec(QStringLiteral("ROLLBACK")));
  blocker.close();
  blocker = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("blocker"));
}

QTEST_GUILESS_MAIN(TestRecordsLeader)
#include "tst_recordsleader.moc"
