#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// One printout record as the simulator sent it: its address and the net line's number text.
struct CSentRecord
{
  int nAddress;
  QByteArray net;
  bool operator==(const CSentRecord&) const = default;
};

// The records the simulator sent, from its replies to "Y", in order.
QList<CSentRecord> SentRecords(const CSimBus& bus)
{
  QList<CSentRecord> sent;
  for (const CSimRequest& request : bus.Requests()) {
    if (request.m_command != "Y" || !request.m_bAnswered)
      continue;
    for (const QByteArray& line : request.m_reply.split('\n')) {
      const QByteArray text = line.trimmed();
      if (text.endsWith(" N"))
        sent.append({request.m_nAddress, text.mid(1).simplified().split(' ').first()});
    }
  }
  return sent;
}

// The CSV's rows as field lists, without the header.
QList<QList<QByteArray>> CsvRows(const QByteArray& csv)
{
  QList<QList<QByteArray>> rows;
  const QList<QByteArray> lines = csv.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (!lines[i].trimmed().isEmpty())
      rows.append(lines[i].trimmed().split(','));
  }
  return rows;
}

// Columns of the CSV.
enum {
  CSV_ADDRESS = 3,
  CSV_SCALE = 4,
  CSV_NET = 9,
  CSV_NET_UNIT = 10,
  CSV_LOWER = 11,
  CSV_UPPER = 13,
  CSV_VERDICT = 15,
  CSV_LOT = 16
};

QList<CSentRecord> Listed(const QList<QList<QByteArray>>& rows)
{
  QList<CSentRecord> listed;
  for (const QList<QByteArray>& row : rows)
    listed.append({row[CSV_ADDRESS].toInt(), row[CSV_NET]});
  return listed;
}

} // namespace

// `records` and `stats` on the database a run against the simulator's scenario fills.
class tst_CliRecords : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void runFillsTheDatabase();
  void databaseLockedDuringTheRun();
  void statsAgreeWithTheRows();
  void timeRange_data();
  void timeRange();
  void failures_data();
  void failures();

private:
  // Writes a set-up polling 5 and 12 on bus with a Records measurement writing to strDatabase.
  bool WriteSetup(const CSimBus& bus, const QString& strSetup, const QString& strDatabase);
  QString Path(const QString& strName) const { return m_dir.filePath(strName); }

  QTemporaryDir m_dir;
  // The database runFillsTheDatabase made, read by the tests after it.
  QString m_strFilled;
};

void tst_CliRecords::initTestCase()
{
  QVERIFY(m_dir.isValid());
}

bool tst_CliRecords::WriteSetup(const CSimBus& bus, const QString& strSetup, const QString& strDatabase)
{
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 50;
  setup.m_scales = {{5, QStringLiteral("Filler"), 250}, {12, QStringLiteral("Bagger"), 250}};
  if (!setup.Write(strSetup))
    return false;
  const CCliResult result = RunCli({"set", strSetup, "measurement", "quality", "--leader", "Records", "--set",
                                    "database=" + strDatabase, "--set", "lot=L-1"});
  return result.nExit == 0;
}

void tst_CliRecords::runFillsTheDatabase()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  for (int nAddress : {5, 12}) {
    QVERIFY(bus.AddIndicator(nAddress));
    QVERIFY(bus.SetScenario(nAddress, true, 8.0));
  }
  m_strFilled = Path(QStringLiteral("filled.sqlite"));
  const QString strSetup = Path(QStringLiteral("plant.rv3"));
  QVERIFY(WriteSetup(bus, strSetup, m_strFilled));

  const CCliResult run = RunCli({"run", strSetup, "--for", "6", "--quiet"});
  QCOMPARE(run.nExit, 0);
  QVERIFY2(run.err.isEmpty(), run.err.constData());
  const QList<CSentRecord> sent = SentRecords(bus);
  QVERIFY2(sent.size() >= 4, qPrintable(QString::number(sent.size())));

  const CCliResult csv = RunCli({"records", m_strFilled, "--csv"});
  QCOMPARE(csv.nExit, 0);
  QVERIFY(csv.out.startsWith("id,time,setup,address,scale,gross"));
  const QList<QList<QByteArray>> rows = CsvRows(csv.out);
  QCOMPARE(Listed(rows), sent);
  qsizetype nWithLimits = 0;
  for (const QList<QByteArray>& row : rows) {
    QCOMPARE(row[CSV_SCALE], row[CSV_ADDRESS] == "5" ? QByteArray("Filler") : QByteArray("Bagger"));
    QCOMPARE(row[CSV_NET_UNIT], QByteArray("kg"));
    QCOMPARE(row[CSV_LOT], QByteArray("L-1"));
    // Once the indicator's limits were read, each row carries them and the verdict they give.
    if (row[CSV_LOWER].isEmpty())
      continue;
    ++nWithLimits;
    const double dNet = row[CSV_NET].toDouble();
    const QByteArray verdict = dNet < row[CSV_LOWER].toDouble()   ? "under"
                               : dNet > row[CSV_UPPER].toDouble() ? "over"
                                                                  : "accept";
    QCOMPARE(row[CSV_VERDICT], verdict);
  }
  // Only a printout of the very first round comes before its indicator's limits.
  QVERIFY(nWithLimits >= rows.size() - 2);

  // One address, as a table: a line per record and the count.
  const CCliResult table = RunCli({"records", m_strFilled, "--address", "12"});
  QCOMPARE(table.nExit, 0);
  const qsizetype nOf12 =
      std::count_if(sent.begin(), sent.end(), [](const CSentRecord& r) { return r.nAddress == 12; });
  QVERIFY(table.out.contains("Records: " + QByteArray::number(nOf12)));
  QCOMPARE(table.out.count("  12  Bagger  "), nOf12);
  QVERIFY(!table.out.contains("Filler"));
}

void tst_CliRecords::databaseLockedDuringTheRun()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  for (int nAddress : {5, 12}) {
    QVERIFY(bus.AddIndicator(nAddress));
    QVERIFY(bus.SetScenario(nAddress, true, 8.0));
  }
  const QString strDatabase = Path(QStringLiteral("locked.sqlite"));
  const QString strSetup = Path(QStringLiteral("locked.rv3"));
  QVERIFY(WriteSetup(bus, strSetup, strDatabase));
  QVERIFY(RunCli({"records", strDatabase}).nExit == 1);

  // Made before the run and held by another program while the run begins.
  QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blocker"));
  blocker.setDatabaseName(strDatabase);
  QVERIFY(blocker.open());
  QVERIFY(QSqlQuery(blocker).exec(QStringLiteral("CREATE TABLE other (a INTEGER)")));
  QVERIFY(QSqlQuery(blocker).exec(QStringLiteral("BEGIN EXCLUSIVE")));

  QProcess run;
  run.start(CliProgramPath(), {"run", strSetup, "--for", "8"});
  QVERIFY(run.waitForStarted());
  QByteArray err;
  QTRY_VERIFY_WITH_TIMEOUT((err += run.readAllStandardError()).contains("does not take records"), 30000);
  QVERIFY(QSqlQuery(blocker).exec(QStringLiteral("ROLLBACK")));
  blocker.close();
  blocker = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("blocker"));
  QVERIFY(run.waitForFinished(60000));
  err += run.readAllStandardError();
  QCOMPARE(run.exitCode(), 0);
  QCOMPARE(err.count("does not take records"), 1);
  QCOMPARE(err.count("the database works again"), 1);

  const CCliResult csv = RunCli({"records", strDatabase, "--csv"});
  QCOMPARE(csv.nExit, 0);
  QCOMPARE(Listed(CsvRows(csv.out)), SentRecords(bus));
}

void tst_CliRecords::statsAgreeWithTheRows()
{
  QVERIFY(!m_strFilled.isEmpty());
  const CCliResult csv = RunCli({"records", m_strFilled, "--address", "5", "--csv"});
  QCOMPARE(csv.nExit, 0);
  QList<double> nets;
  for (const QList<QByteArray>& row : CsvRows(csv.out))
    nets << row[CSV_NET].toDouble();
  QVERIFY(nets.size() >= 2);

  // The figures as a spreadsheet gives them: AVERAGE, STDEV (n - 1), MIN, MAX, COUNTIF.
  double dSum = 0;
  for (double dNet : nets)
    dSum += dNet;
  const double dMean = dSum / nets.size();
  double dSquares = 0;
  for (double dNet : nets)
    dSquares += (dNet - dMean) * (dNet - dMean);
  const double dDeviation = std::sqrt(dSquares / (nets.size() - 1));
  // A nominal quantity at the mean: above 15 kg the TNE is 1 % of it, rounded up to 0.1 g.
  const double dNominal = std::round(dMean);
  const double dTne = std::ceil(dNominal * 10.0 - 1e-6) / 1000.0;
  qsizetype nBelowT1 = 0;
  qsizetype nBelowT2 = 0;
  for (double dNet : nets) {
    nBelowT1 += dNet < dNominal - dTne ? 1 : 0;
    nBelowT2 += dNet < dNominal - 2 * dTne ? 1 : 0;
  }

  const CCliResult stats = RunCli(
      {"stats", m_strFilled, "--address", "5", "--nominal", QString::number(dNominal) + " kg", "--json"});
  QCOMPARE(stats.nExit, 0);
  const QJsonObject object = QJsonDocument::fromJson(stats.out).object();
  QCOMPARE(object.value("count").toInt(), nets.size());
  QCOMPARE(object.value("unit").toString(), QStringLiteral("kg"));
  QVERIFY(qAbs(object.value("mean").toDouble() - dMean) < 1e-9);
  QVERIFY(qAbs(object.value("standardDeviation").toDouble() - dDeviation) < 1e-9);
  QCOMPARE(object.value("min").toDouble(), *std::min_element(nets.begin(), nets.end()));
  QCOMPARE(object.value("max").toDouble(), *std::max_element(nets.begin(), nets.end()));
  const QJsonObject rules = object.value("nominal").toObject();
  QVERIFY(rules.value("applied").toBool());
  QVERIFY(qAbs(rules.value("tne").toDouble() - dTne) < 1e-9);
  QCOMPARE(rules.value("belowT1").toObject().value("count").toInt(), nBelowT1);
  QCOMPARE(rules.value("belowT1").toObject().value("pass").toBool(), 100.0 * nBelowT1 / nets.size() <= 2.5);
  QCOMPARE(rules.value("belowT2").toObject().value("count").toInt(), nBelowT2);
  QCOMPARE(rules.value("meanNotBelowQn").toObject().value("pass").toBool(), dMean >= dNominal);

  // The text form names the three rules; a failing verdict still exits 0.
  const CCliResult text = RunCli(
      {"stats", m_strFilled, "--address", "5", "--nominal", QString::number(dMean * 2, 'f', 1) + " kg"});
  QCOMPARE(text.nExit, 0);
  QVERIFY2(text.out.contains("Mean not below Qn: "), text.out.constData());
  QVERIFY(text.out.contains("At most 2.5 % below T1: "));
  QVERIFY(text.out.contains("None below T2: "));
  QVERIFY(text.out.contains("Average system: FAIL"));
}

void tst_CliRecords::timeRange_data()
{
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<bool>("all");
  const QString strToday = QDate::currentDate().toString(Qt::ISODate);
  const QString strYesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
  QTest::newRow("from today") << QStringList{"--from", strToday} << true;
  QTest::newRow("to today takes in the day") << QStringList{"--to", strToday} << true;
  QTest::newRow("to yesterday") << QStringList{"--to", strYesterday} << false;
  QTest::newRow("from a time in UTC an hour ahead")
      << QStringList{"--from", QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate)} << false;
  QTest::newRow("another lot") << QStringList{"--lot", "L-2"} << false;
  QTest::newRow("the lot") << QStringList{"--lot", "L-1"} << true;
}

void tst_CliRecords::timeRange()
{
  QFETCH(QStringList, options);
  QFETCH(bool, all);
  QVERIFY(!m_strFilled.isEmpty());
  const qsizetype nAll = CsvRows(RunCli({"records", m_strFilled, "--csv"}).out).size();
  const CCliResult result = RunCli(QStringList{"records", m_strFilled, "--csv"} + options);
  QCOMPARE(result.nExit, 0);
  QCOMPARE(CsvRows(result.out).size(), all ? nAll : 0);
}

void tst_CliRecords::failures_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("exit");
  QTest::addColumn<QString>("message");
  QTest::newRow("stats without an address") << QStringList{"stats", "@filled"} << 2 << "--address";
  QTest::newRow("address out of range")
      << QStringList{"records", "@filled", "--address", "100"} << 2 << "100";
  QTest::newRow("a time that is none")
      << QStringList{"records", "@filled", "--from", "yesterday"} << 2 << "yesterday";
  QTest::newRow("a nominal in a volume")
      << QStringList{"stats", "@filled", "--address", "5", "--nominal", "1 l"} << 2 << "1 l";
  QTest::newRow("no such file") << QStringList{"records", "@missing"} << 1 << "no such records database";
  QTest::newRow("a url that is none") << QStringList{"records", "postgresql:///x"} << 1 << "postgresql://";
  QTest::newRow("a password is not shown")
      << QStringList{"records", "postgresql://u:s3cret@127.0.0.1:1/x"} << 1 << "u:***@";
}

void tst_CliRecords::failures()
{
  QFETCH(QStringList, args);
  QFETCH(int, exit);
  QFETCH(QString, message);
  args.replaceInStrings(QStringLiteral("@filled"), m_strFilled);
  args.replaceInStrings(QStringLiteral("@missing"), Path(QStringLiteral("missing.sqlite")));
  const CCliResult result = RunCli(args);
  QCOMPARE(result.nExit, exit);
  QVERIFY2(result.err.contains(message.toUtf8()), result.err.constData());
  QVERIFY(!result.err.contains("s3cret"));
  QVERIFY(!QFile::exists(Path(QStringLiteral("missing.sqlite"))));
}

QTEST_GUILESS_MAIN(tst_CliRecords)
#include "tst_clirecords.moc"
