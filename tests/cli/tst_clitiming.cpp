/*
 * Measures how long a send command lives after the simulated indicator has received its request,
 * and concludes from that which timing the program used. The settings file and the command line
 * are varied row by row, and the simulator supplies the arrival time of the request. A second set
 * of rows shows that an unknown timing word is refused. initTestCase() has to redirect the
 * settings first, because the timing rows write to them.
 */
#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

// --timing on the commands that talk to indicators, and the machine's setting it stands in for.
class tst_CliTiming : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void unknownTimingIsRefused_data();
  void unknownTimingIsRefused();
  void timingOfTheRun_data();
  void timingOfTheRun();

private:
  QTemporaryDir m_configDir;
};

void tst_CliTiming::initTestCase()
{
  // The program and this test read the settings of a private configuration directory, never the
  // real user's.
  QVERIFY(m_configDir.isValid());
  // Set before the first QSettings object exists, because Qt looks up the configuration path once
  // and keeps it.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configDir.path()));
}

void tst_CliTiming::unknownTimingIsRefused_data()
{
  QTest::addColumn<QStringList>("args");
  // The file and the ports in these rows do not exist, so the expected message also shows that the
  // option is judged before they are opened.
  QTest::newRow("run") << QStringList{"run", "missing.rv3", "--timing", "slow"};
  QTest::newRow("detect") << QStringList{"detect", "--port", "/dev/missing", "--timing", "slow"};
  QTest::newRow("send") << QStringList{"send", "--port", "/dev/missing", "?V", "--timing", "slow"};
  QTest::newRow("demo") << QStringList{"demo", "--timing", "slow"};
}

void tst_CliTiming::unknownTimingIsRefused()
{
  QFETCH(QStringList, args);
  const CCliResult result = RunCli(args);
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 2);
  QVERIFY2(result.err.contains("Invalid value for --timing: slow (one of described or fast)"), result.err);
  QVERIFY(result.out.isEmpty());
}

void tst_CliTiming::timingOfTheRun_data()
{
  QTest::addColumn<QString>("setting"); // Line/Timing in the settings; empty for none
  QTest::addColumn<QStringList>("option");
  QTest::addColumn<bool>("fast");
  QTest::newRow("neither: described") << QString() << QStringList{} << false;
  QTest::newRow("option fast") << QString() << QStringList{"--timing", "fast"} << true;
  QTest::newRow("option in capitals") << QString() << QStringList{"--timing", "FAST"} << true;
  QTest::newRow("setting fast") << "fast" << QStringList{} << true;
  QTest::newRow("option over setting") << "fast" << QStringList{"--timing", "described"} << false;
}

void tst_CliTiming::timingOfTheRun()
{
  QFETCH(QString, setting);
  QFETCH(QStringList, option);
  QFETCH(bool, fast);
  {
    // The inner block destroys the QSettings object, which writes the value to disk before the
    // program starts and reads it.
    QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
    QVERIFY(settings.fileName().startsWith(m_configDir.path()));
    // The directory is shared by the rows, so a row without a setting has to remove what an
    // earlier one may have stored.
    if (setting.isEmpty())
      settings.remove(QStringLiteral("Line/Timing"));
    else
      settings.setValue(QStringLiteral("Line/Timing"), setting);
  }
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(5));

  // Described timing sleeps the whole reply timeout after the request; fast timing ends with the
  // answer, which comes within milliseconds.
  constexpr int nReplyTimeoutMs = 4000;
  const CCliResult result = RunCli(QStringList{"send", "--port", bus.SlavePath(), "--address", "5",
                                               "--reply-timeout", QString::number(nReplyTimeoutMs), "?V"} +
                                   option);
  const auto tEnd = std::chrono::steady_clock::now();
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 0);
  QVERIFY2(result.out.contains("RV-3100"), result.out);
  const std::optional<CSimRequest> request = bus.WaitForRequest(0, 5000);
  QVERIFY(request);
  const auto nAfterRequestMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - request->m_tArrival).count();
  // The limits leave a gap: with 4000 ms, fast must end before 3000 ms and described not before
  // 3500 ms.
  if (fast)
    QVERIFY2(nAfterRequestMs < nReplyTimeoutMs - 1000, qPrintable(QString::number(nAfterRequestMs)));
  else
    QVERIFY2(nAfterRequestMs >= nReplyTimeoutMs - 500, qPrintable(QString::number(nAfterRequestMs)));
}

QTEST_GUILESS_MAIN(tst_CliTiming)
#include "tst_clitiming.moc"
