/*
 * Runs a set-up with one indicator that answers and one that stays silent, and checks that the
 * loss of the silent one is told exactly once. The data row decides where that is looked for: in
 * the stamped stderr lines, or in the `log` events on stdout.
 */
#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// A run's stderr lines and its `--events` carry the document's event log, with the same texts the
// desktop's Events window shows.
class tst_CliRunEvents : public QObject
{
  Q_OBJECT

private slots:
  void init() { QVERIFY(m_dir.isValid()); }
  void silentIndicatorTold_data();
  void silentIndicatorTold();

private:
  QTemporaryDir m_dir;
};

void tst_CliRunEvents::silentIndicatorTold_data()
{
  QTest::addColumn<bool>("events");
  QTest::newRow("stderr lines") << false;
  QTest::newRow("--events") << true;
}

void tst_CliRunEvents::silentIndicatorTold()
{
  QFETCH(bool, events);
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(1));
  QVERIFY(bus.AddIndicator(2));
  CSimFaults silent;
  // Indicator 2 is present on the bus but does not reply, so the program has to find the error out
  // by its own timeout.
  silent.m_bSilent = true;
  QVERIFY(bus.SetFaults(2, silent));

  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_scales = {{1, QStringLiteral("Hopper"), 200}, {2, QStringLiteral("Mixer"), 200}};
  const QString strPath = m_dir.filePath(QStringLiteral("events.rv3"));
  QVERIFY(setup.Write(strPath));

  QStringList args{"run", strPath, "--for", "3"};
  if (events)
    args << "--events";
  const CCliResult result = RunCli(args);
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 0);

  const QString strText = QStringLiteral("02 Mixer: communication error");
  if (!events) {
    // One stamped line for the indicator that never answers; none for the one that does.
    const QStringList lines = QString::fromUtf8(result.err).split(QLatin1Char('\n'));
    // The size is compared before first() is called below, which needs a list that is not empty.
    // One match over three seconds of polling also shows that repeated failures are not told
    // again.
    QCOMPARE(lines.filter(strText).size(), 1);
    QVERIFY2(lines.filter(strText).first().endsWith(QStringLiteral("  ") + strText), result.err.constData());
    QCOMPARE(lines.filter(QStringLiteral("Hopper")).size(), 0);
    QVERIFY2(result.err.contains("indicators that stopped answering: 1."), result.err.constData());
    return;
  }
  QList<QJsonObject> logged;
  for (const QByteArray& line : result.out.split('\n')) {
    // Text that is not JSON, including the empty piece after the last newline, becomes an empty
    // object. Its event name is then empty and the line is passed over.
    const QJsonObject event = QJsonDocument::fromJson(line).object();
    if (event.value("event").toString() == QLatin1String("log"))
      logged << event;
  }
  QCOMPARE(logged.size(), 1);
  QCOMPARE(logged[0].value("kind").toString(), QStringLiteral("commError"));
  QCOMPARE(logged[0].value("address").toInt(), 2);
  // A missing number would read as 0, so the 1 shows both that the key exists and that this is the
  // first entry.
  QCOMPARE(logged[0].value("seq").toInteger(), 1);
  QCOMPARE(logged[0].value("text").toString(), strText);
  QVERIFY(QDateTime::fromString(logged[0].value("time").toString(), Qt::ISODateWithMs).isValid());
}

QTEST_GUILESS_MAIN(tst_CliRunEvents)
#include "tst_clirunevents.moc"
