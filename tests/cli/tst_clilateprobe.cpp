// Indicators that answer late, in both timings, against every record the simulator printed: none
// is logged under another indicator's address, and none is lost.
#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cmath>
#include <thread>

namespace {

constexpr int PROBE_SCALES = 4;
constexpr int PROBE_RUN_S = 7;
// Printing stops this long before the run ends, so that the last late printout has been asked for
// and has come before wevo-cli stops.
constexpr int PROBE_QUIET_END_MS = 2500;
constexpr int PROBE_PRINT_EVERY_MS = 400;

} // namespace

class tst_CliLateProbe : public QObject
{
  Q_OBJECT

private slots:
  void everyRecordUnderItsOwnAddress_data();
  void everyRecordUnderItsOwnAddress();
};

void tst_CliLateProbe::everyRecordUnderItsOwnAddress_data()
{
  QTest::addColumn<QString>("strTiming");
  QTest::addColumn<int>("nLateMs");
  QTest::addColumn<QList<int>>("lateScales");
  // Whether records of an indicator's first printout may land under another address: later than
  // the least guard, the first late reply of an indicator not yet seen late may be taken by the
  // next read; up to 150 ms none may.
  QTest::addColumn<bool>("bFirstMayBeWrong");
  for (const QString& strTiming : {QStringLiteral("described"), QStringLiteral("fast")}) {
    const QByteArray timing = strTiming.toLatin1();
    QTest::newRow(timing + " 60 ms, one late") << strTiming << 60 << QList<int>{2} << false;
    QTest::newRow(timing + " 150 ms, one late") << strTiming << 150 << QList<int>{4} << false;
    QTest::newRow(timing + " 150 ms, two late") << strTiming << 150 << QList<int>{2, 3} << false;
    QTest::newRow(timing + " 300 ms, one late") << strTiming << 300 << QList<int>{3} << true;
    QTest::newRow(timing + " 300 ms, two late") << strTiming << 300 << QList<int>{1, 3} << true;
    QTest::newRow(timing + " 300 ms, two neighbours late") << strTiming << 300 << QList<int>{2, 3} << true;
  }
}

void tst_CliLateProbe::everyRecordUnderItsOwnAddress()
{
  QFETCH(QString, strTiming);
  QFETCH(int, nLateMs);
  QFETCH(QList<int>, lateScales);
  QFETCH(bool, bFirstMayBeWrong);

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  bus.SetLineSpeed(9600, 'N');
  bus.SetPacing(true);
  for (int nAddress = 1; nAddress <= PROBE_SCALES; ++nAddress)
    QVERIFY(bus.AddIndicator(nAddress));
  CSimFaults late;
  late.m_nLateMs = nLateMs;
  for (int nAddress : lateScales)
    QVERIFY(bus.SetFaults(nAddress, late));

  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 50;
  for (int nAddress = 1; nAddress <= PROBE_SCALES; ++nAddress)
    setup.m_scales.append({nAddress, QStringLiteral("Scale %1").arg(nAddress), 500});
  setup.m_strLogPath = dir.filePath(QStringLiteral("weights.log"));
  const QString strPath = dir.filePath(QStringLiteral("late.rv3"));
  QVERIFY(setup.Write(strPath));

  // Each indicator prints weights whose whole kilograms are its address, so a record shows whose
  // it is; the hundredths count its printouts.
  std::atomic<bool> bStop = false;
  std::thread printer([&] {
    const auto tEnd =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(PROBE_RUN_S * 1000 - PROBE_QUIET_END_MS);
    for (int n = 1; !bStop && std::chrono::steady_clock::now() < tEnd; ++n) {
      for (int nAddress = 1; nAddress <= PROBE_SCALES; ++nAddress) {
        bus.SetLoad(nAddress, nAddress + n / 100.0);
        bus.QueuePrintout(nAddress);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(PROBE_PRINT_EVERY_MS));
    }
  });
  const CCliResult result =
      RunCli({"run", strPath, "--events", "--for", QString::number(PROBE_RUN_S), "--timing", strTiming});
  bStop = true;
  printer.join();
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 0);

  // What the simulator sent, from its request log, and the records of each indicator's first
  // printout.
  int nSent = 0;
  QMap<int, QList<QByteArray>> firstPrintout;
  for (const CSimRequest& request : bus.Requests()) {
    if (request.m_command != "Y" || !request.m_bAnswered || request.m_reply.isEmpty())
      continue;
    nSent += static_cast<int>(request.m_reply.count(" G \r\n"));
    if (!firstPrintout.contains(request.m_nAddress)) {
      for (const QByteArray& line : request.m_reply.split('\n')) {
        if (line.endsWith(" G \r"))
          firstPrintout[request.m_nAddress] << line.mid(1).trimmed().split(' ').first();
      }
    }
  }
  QVERIFY(nSent >= PROBE_SCALES * 3);

  QFile log(setup.m_strLogPath);
  QVERIFY(log.open(QIODevice::ReadOnly));
  int nRight = 0;
  int nWrong = 0;
  int nWrongLater = 0;
  for (const QByteArray& line : log.readAll().split('\n')) {
    const QList<QByteArray> fields = line.trimmed().split(';');
    if (fields.size() < 4)
      continue;
    const double dGross = fields[3].toDouble();
    const int nOwner = static_cast<int>(std::floor(dGross + 1e-9));
    if (nOwner == fields[1].toInt()) {
      ++nRight;
      continue;
    }
    ++nWrong;
    if (!bFirstMayBeWrong || !firstPrintout.value(nOwner).contains(fields[3].trimmed()))
      ++nWrongLater;
  }
  int nReported = 0;
  for (const QByteArray& line : result.out.split('\n')) {
    if (QJsonDocument::fromJson(line).object().value("event").toString() == QLatin1String("late"))
      ++nReported;
  }
  const int nLost = nSent - nRight - nWrong;
  qInfo("%s: sent %d, right %d, wrong %d, lost %d, late replies reported %d", QTest::currentDataTag(), nSent,
        nRight, nWrong, nLost, nReported);
  // Only a reply later than the read's own waits is late; the described reads wait past 60 ms.
  if (nLateMs >= 150)
    QVERIFY(nReported > 0);
  QVERIFY2(nWrongLater == 0, qPrintable(QStringLiteral("%1 under a wrong address").arg(nWrongLater)));
  QCOMPARE(nLost, 0);
}

QTEST_GUILESS_MAIN(tst_CliLateProbe)
#include "tst_clilateprobe.moc"
