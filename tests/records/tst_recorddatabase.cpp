/*
 * Checks the records database on SQLite files in temporary folders, together with its static
 * helpers that classify, mask and choose database names. Records are built with fixed limits,
 * written through a database object and read back with a filter. The layout tests work behind that
 * object: they let go of it, change the file with plain SQL through a second connection, then open
 * it again. Each test function and each data row starts with an empty folder, so none depends on
 * rows left by another.
 */
#include "core/records/WeighingRecord.h"
#include "records/RecordDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fields are filled before Format and ToKg, which take no arguments and so work from what the
// value already holds.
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

// Gross is worked out from the net so that the three weights agree: net 494.5 with tare 20 gives
// gross 514.5. The scale name holds a quote, a semicolon and SQL words, so it comes back unchanged
// only if text is passed to the database as data and not as part of a statement.
CWeighingRecord Record(qint64 nSequence, int nAddress, qint64 nTimeMs, const QString& strLot, double dNet)
{
  CWeighingRecord record;
  record.m_strSetupId = QStringLiteral("setup");
  record.m_nSequence = nSequence;
  record.m_strId = QStringLiteral("setup:run:%1").arg(nSequence);
  record.m_nTimeMs = nTimeMs;
  record.m_strSetup = QStringLiteral("line-1");
  record.m_nAddress = nAddress;
  record.m_strScale = QStringLiteral("Filler '; DROP TABLE records; --");
  record.m_gross = Grams(dNet + 20);
  record.m_tare = Grams(20);
  record.m_net = Grams(dNet);
  record.m_lower = Grams(495);
  record.m_upper = Grams(505);
  record.m_nVerdict = CWeighingRecord::Verdict(record.m_net, record.m_lower, record.m_upper);
  record.m_strLot = strLot;
  return record;
}

// The ids of rows, in the order given.
QStringList Ids(const std::vector<CWeighingRecord>& records)
{
  // Ids are built as setup:run:number, and section from field 2 keeps what follows the second
  // colon: setup:run:3 becomes 3.
  QStringList ids;
  for (const CWeighingRecord& record : records)
    ids << record.m_strId.section(u':', 2);
  return ids;
}

// Runs one statement on the file through a connection of its own.
bool Exec(const QString& strPath, const QString& strSql)
{
  // The handle and the query live in the inner block because Qt wants no handle left on a
  // connection when removeDatabase is called. SQLite creates a missing file, so this can also make
  // a new one.
  bool bOk = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-side"));
    db.setDatabaseName(strPath);
    bOk = db.open() && QSqlQuery(db).exec(strSql);
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("test-side"));
  return bOk;
}

} // namespace

class TestRecordDatabase : public QObject
{
  Q_OBJECT

private slots:
  void init();
  void storesEachRowOnce();
  void filters_data();
  void filters();
  void lotsAndAddresses();
  void upgradesAnOlderLayout();
  void refusesANewerLayout();
  void reportsAFolderItCannotUse();
  void urls_data();
  void urls();
  void defaultPath();

private:
  std::unique_ptr<QTemporaryDir> m_pDir;
  QString m_strPath;
};

void TestRecordDatabase::init()
{
  // Qt Test calls this before each test function and data row. Assigning the new folder destroys
  // the old one, which deletes its files.
  m_pDir = std::make_unique<QTemporaryDir>();
  // The folder sub does not exist yet, and SQLite creates files but not folders, so a successful
  // Open also shows that the folder was made.
  m_strPath = m_pDir->filePath(QStringLiteral("sub/records.sqlite"));
}

void TestRecordDatabase::storesEachRowOnce()
{
  CRecordDatabase db;
  QString strError;
  QVERIFY2(db.Open(m_strPath, strError), qPrintable(strError));
  const CWeighingRecord record = Record(1, 5, 1000, QStringLiteral("L1"), 494.5);
  QVERIFY2(db.Insert(record, strError), qPrintable(strError));
  // The same row again, as a retry after a crash writes it: still one row, no failure.
  QVERIFY2(db.Insert(record, strError), qPrintable(strError));
  std::vector<CWeighingRecord> rows;
  QVERIFY2(db.Query(CRecordFilter(), rows, strError), qPrintable(strError));
  QCOMPARE(rows.size(), size_t(1));
  const CWeighingRecord& row = rows.front();
  QCOMPARE(row.m_strId, record.m_strId);
  QCOMPARE(row.m_nTimeMs, 1000);
  QCOMPARE(row.m_strScale, record.m_strScale);
  QCOMPARE(row.m_net.m_dValue, 494.5);
  QCOMPARE(row.m_net.m_strNumber, QStringLiteral("494.5"));
  QCOMPARE(row.m_gross.m_dValue, 514.5);
  QCOMPARE(row.m_lower.m_dValue, 495.0);
  QCOMPARE(row.m_upper.m_strUnit, QStringLiteral("g"));
  QCOMPARE(row.m_nVerdict, int(RECORD_VERDICT_UNDER));
  QCOMPARE(row.m_strLot, QStringLiteral("L1"));

  // A record without limits keeps them empty.
  CWeighingRecord bare = Record(2, 5, 2000, QString(), 500);
  // Record has already worked out a verdict from the limits, so it is set to none by hand once
  // they are reset.
  bare.m_lower.Reset();
  bare.m_upper.Reset();
  bare.m_tare.Reset();
  bare.m_nVerdict = RECORD_VERDICT_NONE;
  QVERIFY2(db.Insert(bare, strError), qPrintable(strError));
  // The vector still holds the row of the first query. Two rows afterwards show that Query
  // replaces its content; adding would give three.
  QVERIFY(db.Query(CRecordFilter(), rows, strError));
  QCOMPARE(rows.size(), size_t(2));
  QVERIFY(!rows[1].m_lower.m_bValid);
  QVERIFY(!rows[1].m_tare.m_bValid);
  QCOMPARE(rows[1].m_nVerdict, int(RECORD_VERDICT_NONE));
}

void TestRecordDatabase::filters_data()
{
  // An address or time of -1 sets no condition, and neither does a null lot; a lot that is not
  // null is compared with the row's lot. The ids are those of the five records that filters()
  // writes, where record n has the time n * 1000.
  QTest::addColumn<int>("address");
  QTest::addColumn<QString>("lot");
  QTest::addColumn<qint64>("from");
  QTest::addColumn<qint64>("to");
  QTest::addColumn<qint64>("after");
  QTest::addColumn<QStringList>("ids");
  QTest::newRow("all, oldest first") << -1 << QString() << qint64(-1) << qint64(-1) << qint64(-1)
                                     << QStringList{"1", "2", "3", "4", "5"};
  QTest::newRow("one address") << 12 << QString() << qint64(-1) << qint64(-1) << qint64(-1)
                               << QStringList{"2", "4"};
  QTest::newRow("one lot") << -1 << "B" << qint64(-1) << qint64(-1) << qint64(-1)
                           << QStringList{"3", "4", "5"};
  QTest::newRow("the rows without a lot")
      << -1 << "" << qint64(-1) << qint64(-1) << qint64(-1) << QStringList{"1"};
  // Record 2 at 2000 is taken and record 4 at 4000 is not, so two ranges that share a bound do not
  // both take the row on it.
  QTest::newRow("from inclusive, to exclusive")
      << -1 << QString() << qint64(2000) << qint64(4000) << qint64(-1) << QStringList{"2", "3"};
  QTest::newRow("address and lot") << 5 << "B" << qint64(-1) << qint64(-1) << qint64(-1)
                                   << QStringList{"3", "5"};
  // This bound is exclusive, unlike from: record 3 at exactly 3000 is left out.
  QTest::newRow("after a time") << -1 << QString() << qint64(-1) << qint64(-1) << qint64(3000)
                                << QStringList{"4", "5"};
}

void TestRecordDatabase::filters()
{
  QFETCH(int, address);
  QFETCH(QString, lot);
  QFETCH(qint64, from);
  QFETCH(qint64, to);
  QFETCH(qint64, after);
  QFETCH(QStringList, ids);
  CRecordDatabase db;
  QString strError;
  QVERIFY2(db.Open(m_strPath, strError), qPrintable(strError));
  // Written out of order: the query orders by time.
  for (const CWeighingRecord& record :
       {Record(5, 5, 5000, "B", 500), Record(1, 5, 1000, "", 500), Record(2, 12, 2000, "A", 500),
        Record(4, 12, 4000, "B", 500), Record(3, 5, 3000, "B", 500)})
    QVERIFY2(db.Insert(record, strError), qPrintable(strError));
  CRecordFilter filter;
  filter.m_nAddress = address;
  filter.m_strLot = lot;
  filter.m_nFromMs = from;
  filter.m_nToMs = to;
  filter.m_nAfterMs = after;
  std::vector<CWeighingRecord> rows;
  QVERIFY2(db.Query(filter, rows, strError), qPrintable(strError));
  QCOMPARE(Ids(rows), ids);
}

void TestRecordDatabase::lotsAndAddresses()
{
  CRecordDatabase db;
  QString strError;
  QVERIFY2(db.Open(m_strPath, strError), qPrintable(strError));
  for (const CWeighingRecord& record : {Record(1, 12, 1000, "B", 500), Record(2, 5, 2000, "A", 500),
                                        Record(3, 12, 3000, "A", 500), Record(4, 12, 4000, "B", 500)})
    QVERIFY(db.Insert(record, strError));
  QStringList lots;
  QVERIFY(db.Lots(-1, lots, strError));
  QCOMPARE(lots, (QStringList{"A", "B"}));
  QVERIFY(db.Lots(5, lots, strError));
  QCOMPARE(lots, QStringList{"A"});
  QList<int> addresses;
  QVERIFY(db.Addresses(addresses, strError));
  // Address 12 occurs three times but is listed once. The order is numeric: as text, 12 would come
  // before 5.
  QCOMPARE(addresses, (QList<int>{5, 12}));
}

void TestRecordDatabase::upgradesAnOlderLayout()
{
  QString strError;
  {
    CRecordDatabase db;
    QVERIFY2(db.Open(m_strPath, strError), qPrintable(strError));
    QVERIFY(db.Insert(Record(1, 5, 1000, "A", 500), strError));
  }
  // The file as the first layout left it: no indexes yet, version 1.
  QVERIFY(Exec(m_strPath, QStringLiteral("DROP INDEX records_address_time")));
  QVERIFY(Exec(m_strPath, QStringLiteral("DROP INDEX records_lot")));
  QVERIFY(Exec(m_strPath, QStringLiteral("UPDATE wevo_schema SET version = 1")));

  CRecordDatabase db;
  QVERIFY2(db.Open(m_strPath, strError), qPrintable(strError));
  std::vector<CWeighingRecord> rows;
  QVERIFY(db.Query(CRecordFilter(), rows, strError));
  QCOMPARE(rows.size(), size_t(1));
  // Closed first, so that the failure expected next comes from an index that already exists again
  // and not from a lock held here.
  db.Close();
  QVERIFY(!Exec(m_strPath, QStringLiteral("CREATE INDEX records_lot ON records (lot)")));
  QVERIFY(Exec(m_strPath,
               QStringLiteral("SELECT 1 FROM wevo_schema WHERE version = %1").arg(RECORDS_SCHEMA_VERSION)));
}

void TestRecordDatabase::refusesANewerLayout()
{
  QString strError;
  {
    CRecordDatabase db;
    QVERIFY2(db.Open(m_strPath, strError), qPrintable(strError));
  }
  QVERIFY(Exec(m_strPath, QStringLiteral("UPDATE wevo_schema SET version = 99")));
  CRecordDatabase db;
  QVERIFY(!db.Open(m_strPath, strError));
  QVERIFY2(strError.contains(QLatin1String("version 99")), qPrintable(strError));
  QVERIFY2(strError.contains(m_strPath), qPrintable(strError));
  QVERIFY(!db.IsOpen());
  // Left as it was.
  QVERIFY(Exec(m_strPath, QStringLiteral("UPDATE wevo_schema SET version = 99 WHERE version = 99")));
}

void TestRecordDatabase::reportsAFolderItCannotUse()
{
  const QString strFile = m_pDir->filePath(QStringLiteral("plain-file"));
  // Creating a table makes SQLite write a real file at this path. Using the path as a folder must
  // then fail, because nothing can be created below a plain file.
  QVERIFY(Exec(strFile, QStringLiteral("CREATE TABLE x (a INTEGER)")));
  CRecordDatabase db;
  QString strError;
  QVERIFY(!db.Open(strFile + QStringLiteral("/records.sqlite"), strError));
  QVERIFY2(strError.contains(QLatin1String("cannot")), qPrintable(strError));
}

void TestRecordDatabase::urls_data()
{
  // The shown column is the text for messages: the same string, with *** in the place of a
  // password and everything else still readable.
  QTest::addColumn<QString>("database");
  QTest::addColumn<bool>("server");
  QTest::addColumn<bool>("password");
  QTest::addColumn<QString>("shown");
  QTest::newRow("file") << "/var/lib/wevo/line.sqlite" << false << false << "/var/lib/wevo/line.sqlite";
  QTest::newRow("url without password") << "postgresql://wevo@db.plant:5433/quality" << true << false
                                        << "postgresql://wevo@db.plant:5433/quality";
  QTest::newRow("password in the user part")
      << "postgresql://wevo:s3cret@db/quality" << true << true << "postgresql://wevo:***@db/quality";
  QTest::newRow("password in the query")
      << "postgres://wevo@db/quality?sslmode=require&password=s3cret" << true << true
      << "postgres://wevo@db/quality?sslmode=require&password=***";
}

void TestRecordDatabase::urls()
{
  QFETCH(QString, database);
  QFETCH(bool, server);
  QFETCH(bool, password);
  QFETCH(QString, shown);
  QCOMPARE(CRecordDatabase::IsServerUrl(database), server);
  QCOMPARE(CRecordDatabase::HasPassword(database), password);
  QCOMPARE(CRecordDatabase::Shown(database), shown);
  QVERIFY(!CRecordDatabase::Shown(database).contains(QLatin1String("s3cret")));
}

void TestRecordDatabase::defaultPath()
{
  const QByteArray state = qgetenv("STATE_DIRECTORY");
  const QByteArray data = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", "/tmp/data-home");
  qunsetenv("STATE_DIRECTORY");
  QCOMPARE(CRecordDatabase::DefaultPath(QStringLiteral("line-1")),
           QStringLiteral("/tmp/data-home/wevo/records/line-1.sqlite"));
  // STATE_DIRECTORY wins over XDG_DATA_HOME, which is still set here. It may hold several folders
  // separated by colons; the first is used, and the file goes straight into it.
  qputenv("STATE_DIRECTORY", "/var/lib/wevo:/var/lib/other");
  QCOMPARE(CRecordDatabase::DefaultPath(QStringLiteral("line-1")),
           QStringLiteral("/var/lib/wevo/line-1.sqlite"));
  // A null state means that the variable was not set at the start, so it is removed again after
  // this write.
  qputenv("STATE_DIRECTORY", state);
  qputenv("XDG_DATA_HOME", data);
  if (state.isNull())
    qunsetenv("STATE_DIRECTORY");
}

QTEST_GUILESS_MAIN(TestRecordDatabase)
#include "tst_recorddatabase.moc"
