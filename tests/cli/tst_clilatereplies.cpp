#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

QList<QJsonObject> Events(const QByteArray& out, const char* pszKind)
{
  QList<QJsonObject> events;
  for (const QByteArray& line : out.split('\n')) {
    const QJsonObject event = QJsonDocument::fromJson(line).object();
    if (event.value("event").toString() == QLatin1String(pszKind))
      events << event;
  }
  return events;
}

} // namespace

// Indicators that answer after their exchange gave up: their replies never land under another
// indicator, a late printout reaches its own indicator's measurements, and each late reply is told.
class tst_CliLateReplies : public QObject
{
  Q_OBJECT

private slots:
  void init() { QVERIFY(m_dir.isValid()); }
  void lateRepliesStayWithTheirIndicator();

private:
  QTemporaryDir m_dir;
};

void tst_CliLateReplies::lateRepliesStayWithTheirIndicator()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  CSimFaults late;
  late.m_nLateMs = 150;
  // Each indicator prints weights whose whole kilograms are its address, so a record shows whose it is.
  const QList<int> addresses = {1, 12, 13};
  for (int nAddress : addresses) {
    QVERIFY(bus.AddIndicator(nAddress));
    for (int n = 1; n <= 2; ++n)
      QVERIFY(bus.SetLoad(nAddress, nAddress + n / 10.0) && bus.QueuePrintout(nAddress));
    QVERIFY(bus.SetLoad(nAddress, nAddress + 0.5));
  }
  QVERIFY(bus.SetFaults(12, late));
  QVERIFY(bus.SetFaults(13, late));

  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 50;
  for (int nAddress : addresses)
    setup.m_scales.append({nAddress, QStringLiteral("Scale %1").arg(nAddress), 300});
  setup.m_strLogPath = m_dir.filePath(QStringLiteral("weights.log"));
  const QString strPath = m_dir.filePath(QStringLiteral("late.rv3"));
  QVERIFY(setup.Write(strPath));

  const CCliResult result = RunCli({"run", strPath, "--events", "--for", "6"});
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 0);

  // Every record the indicators printed arrives once, under its own address.
  QMap<int, int> readings;
  for (const QJsonObject& reading : Events(result.out, "reading")) {
    const int nAddress = reading.value("address").toInt();
    const double dKg = reading.value("gross").toObject().value("kg").toDouble();
    QCOMPARE(static_cast<int>(std::floor(dKg + 1e-9)), nAddress);
    ++readings[nAddress];
  }
  QCOMPARE(readings, (QMap<int, int>{{1, 2}, {12, 2}, {13, 2}}));
  QFile log(setup.m_strLogPath);
  QVERIFY(log.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
  QCOMPARE(lines.size(), 6);
  for (const QByteArray& line : lines) {
    const QList<QByteArray> fields = line.trimmed().split(';');
    QCOMPARE(static_cast<int>(std::floor(fields[3].toDouble() + 1e-9)), fields[1].toInt());
  }

  // The late ones are told as theirs; the one that answers in time has none and keeps its status.
  QSet<int> lateFrom;
  for (const QJsonObject& event : Events(result.out, "late")) {
    lateFrom << event.value("address").toInt();
    QCOMPARE(
        event.value("text").toString(),
        QStringLiteral("late reply from %1").arg(event.value("address").toInt(), 2, 10, QLatin1Char('0')));
  }
  QCOMPARE(lateFrom, (QSet<int>{12, 13}));
  for (const QJsonObject& status : Events(result.out, "status")) {
    if (status.value("address").toInt() == 1)
      QCOMPARE(status.value("commError").toBool(true), false);
  }
}

QTEST_GUILESS_MAIN(tst_CliLateReplies)
#include "tst_clilatereplies.moc"
