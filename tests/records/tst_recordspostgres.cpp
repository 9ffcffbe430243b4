/*
 * Runs the records module against a real server that the test starts itself, feeding readings to
 * measurements and reading the rows back through a separate connection. All tests share the one
 * server and its tables, so their order matters: the first counts the rows of the whole table, and
 * the next picks out its own rows by an address that the first does not use.
 */
#include "core/output/OutputDelivery.h"
#include "core/records/WeighingRecord.h"
#include "records/RecordDatabase.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/RecordsHost.h"

#include <QTemporaryDir>
#include <QTest>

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

int Feed(CMeasurement& measurement, int nAddress, double dNet)
{
  CReadingExtra extra;
  return measurement.OnReading(nAddress, QStringLiteral("Scale %1").arg(nAddress), Grams(dNet + 10),
                               Grams(dNet), Grams(10), &extra);
}

} // namespace

// The records database on a private PostgreSQL server: two set-ups writing at once, a server that
// is stopped for a while, and the password taken from PGPASSFILE.
class TestRecordsPostgres : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void twoSetupsWriteAtOnce();
  void serverStoppedForAWhile();
  void wrongPasswordIsReported();

private:
  std::unique_ptr<CMeasurement> Make(CRecordsHost& host);
  std::vector<CWeighingRecord> Rows(const CRecordFilter& filter = CRecordFilter());

  CPostgresServer m_server;
  CRecordsLeaderModule m_module;
  QTemporaryDir m_dir;
  QString m_strPassFile;
};

void TestRecordsPostgres::initTestCase()
{
  QVERIFY2(m_module.Load(), qPrintable(m_module.GetError()));
  // A machine where the server cannot be started skips all tests of this class instead of failing
  // them.
  if (!m_server.Start())
    QSKIP(qPrintable(m_server.GetError()));
  m_strPassFile = m_dir.filePath(QStringLiteral("pgpass"));
  QVERIFY(m_server.WritePassFile(m_strPassFile, QString::fromLatin1(CPostgresServer::PG_PASSWORD)));
  // The variable must be set before the first connection, because the URL given to the
  // measurements holds no password.
  qputenv("PGPASSFILE", QFile::encodeName(m_strPassFile));
}

std::unique_ptr<CMeasurement> TestRecordsPostgres::Make(CRecordsHost& host)
{
  std::unique_ptr<CMeasurement> pRecords = m_module.Create(&host);
  pRecords->m_strName = QStringLiteral("quality");
  QString strError;
  dynamic_cast<CMeasSettings*>(pRecords.get())
      ->SetSetting(QStringLiteral("database"), m_server.GetUrl(), strError);
  return pRecords;
}

std::vector<CWeighingRecord> TestRecordsPostgres::Rows(const CRecordFilter& filter)
{
  std::vector<CWeighingRecord> rows;
  CRecordDatabase db;
  QString strError;
  // While the server is down this gives an empty list, so a polling test just tries again.
  if (db.Open(m_server.GetUrl(), strError))
    db.Query(filter, rows, strError);
  return rows;
}

void TestRecordsPostgres::twoSetupsWriteAtOnce()
{
  CRecordsHost lineA;
  lineA.m_strSetupName = QStringLiteral("line-a");
  CRecordsHost lineB;
  lineB.m_strSetupName = QStringLiteral("line-b");
  std::unique_ptr<CMeasurement> pA = Make(lineA);
  std::unique_ptr<CMeasurement> pB = Make(lineB);
  // Both start on a server without tables: the layout is made once.
  constexpr int PG_RECORDS_EACH = 60;
  // The nets of line-a run from 400 to 459 and those of line-b from 600 to 659, so a row stored
  // under the wrong set-up shows at once.
  for (int i = 0; i < PG_RECORDS_EACH; ++i) {
    QCOMPARE(Feed(*pA, 5, 400 + i), 0);
    QCOMPARE(Feed(*pB, 5, 600 + i), 0);
  }
  // The count covers the whole table, 2 * 60 = 120, so no other test may write rows before this
  // one.
  QTRY_COMPARE_WITH_TIMEOUT(Rows().size(), size_t(2 * PG_RECORDS_EACH), 30000);
  QVERIFY2(lineA.m_kinds.isEmpty() && lineB.m_kinds.isEmpty(),
           qPrintable((lineA.m_texts + lineB.m_texts).join('\n')));
  QList<double> netsOfA;
  QList<double> netsOfB;
  QSet<QString> ids;
  for (const CWeighingRecord& row : Rows()) {
    // Ids must differ across both set-ups; a clash would leave fewer than 120 in the set.
    ids.insert(row.m_strId);
    (row.m_strSetup == QLatin1String("line-a") ? netsOfA : netsOfB) << row.m_net.m_dValue;
  }
  QCOMPARE(ids.size(), 2 * PG_RECORDS_EACH);
  QCOMPARE(netsOfA.size(), PG_RECORDS_EACH);
  // Each set-up's rows in the order they were weighed.
  for (int i = 0; i < PG_RECORDS_EACH; ++i) {
    QCOMPARE(netsOfA[i], 400.0 + i);
    QCOMPARE(netsOfB[i], 600.0 + i);
  }
}

void TestRecordsPostgres::serverStoppedForAWhile()
{
  CRecordsHost host;
  host.m_strSetupName = QStringLiteral("line-c");
  std::unique_ptr<CMeasurement> pRecords = Make(host);
  CRecordFilter ofC;
  // Address 7 keeps the rows of the first test, which are at address 5, out of the result.
  ofC.m_nAddress = 7;
  QCOMPARE(Feed(*pRecords, 7, 500), 0);
  QTRY_COMPARE_WITH_TIMEOUT(Rows(ofC).size(), size_t(1), 30000);

  QVERIFY2(m_server.StopServer(), qPrintable(m_server.GetError()));
  for (double dNet : {501.0, 502.0, 503.0})
    QCOMPARE(Feed(*pRecords, 7, dNet), 0);
  QTRY_VERIFY_WITH_TIMEOUT(host.m_kinds.contains(OUTPUT_REPORT_FAILED), 30000);
  // Fed after the report but before the restart, so it joins the three rows that already wait.
  QCOMPARE(Feed(*pRecords, 7, 504), 0);
  QVERIFY2(m_server.StartServer(), qPrintable(m_server.GetError()));
  QTRY_VERIFY_WITH_TIMEOUT(host.m_kinds.contains(OUTPUT_REPORT_RECOVERED), 30000);
  QCOMPARE(host.m_kinds, (QList<int>{OUTPUT_REPORT_FAILED, OUTPUT_REPORT_RECOVERED}));
  // Four rows waited, 501 to 504; 500 was stored before the stop.
  QCOMPARE(host.m_counts.last(), 4);
  QList<double> nets;
  for (const CWeighingRecord& row : Rows(ofC))
    nets << row.m_net.m_dValue;
  QCOMPARE(nets, (QList<double>{500, 501, 502, 503, 504}));
  for (const QString& strText : host.m_texts)
    QVERIFY(!strText.contains(QLatin1String(CPostgresServer::PG_PASSWORD)));
}

void TestRecordsPostgres::wrongPasswordIsReported()
{
  const QString strWrong = m_dir.filePath(QStringLiteral("wrong"));
  QVERIFY(m_server.WritePassFile(strWrong, QStringLiteral("not-it")));
  qputenv("PGPASSFILE", QFile::encodeName(strWrong));
  CRecordDatabase db;
  QString strError;
  QVERIFY(!db.Open(m_server.GetUrl(), strError));
  QVERIFY2(strError.contains(QLatin1String("password authentication failed")), qPrintable(strError));
  // The password in the URL's query is taken over the file, and never shown.
  const QString strUrl =
      m_server.GetUrl() + QStringLiteral("?password=") + QLatin1String(CPostgresServer::PG_PASSWORD);
  // PGPASSFILE still names the file with the wrong password, so this can only succeed with the one
  // in the URL. It also shows that the object can be opened after a failed attempt.
  QVERIFY2(db.Open(strUrl, strError), qPrintable(strError));
  QVERIFY(!CRecordDatabase::Shown(strUrl).contains(QLatin1String(CPostgresServer::PG_PASSWORD)));
  // The right file is put back for connections made later in the process.
  qputenv("PGPASSFILE", QFile::encodeName(m_strPassFile));
}

QTEST_GUILESS_MAIN(TestRecordsPostgres)
#include "tst_recordspostgres.moc"
