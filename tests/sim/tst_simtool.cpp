#include <QProcess>
#include <QTest>

// rv3100-sim's command line: help, version and the exit codes wevo-cli has too.
class tst_SimTool : public QObject
{
  Q_OBJECT

private slots:
  void commandLine_data();
  void commandLine();
};

void tst_SimTool::commandLine_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("nExit");
  QTest::addColumn<QString>("strOut");
  QTest::addColumn<QString>("strErr");

  QTest::newRow("help") << QStringList{"--help"} << 0 << "Exit codes: 0 stopped by SIGINT"
                        << "";
  QTest::newRow("version") << QStringList{"--version"} << 0 << "rv3100-sim "
                           << "";
  QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                  << "rv3100-sim: Unknown option 'bogus'.\nTry 'rv3100-sim --help'";
  QTest::newRow("bad address") << QStringList{"--scales", "0"} << 2 << ""
                               << "--scales needs addresses 1 to 99";
  QTest::newRow("quiet and verbose") << QStringList{"-q", "-v"} << 2 << ""
                                     << "exclude each other";
  QTest::newRow("missing device") << QStringList{"--device", "/dev/wevo-no-such-port"} << 1 << ""
                                  << "rv3100-sim: cannot open /dev/wevo-no-such-port\n";
}

void tst_SimTool::commandLine()
{
  QFETCH(QStringList, args);
  QFETCH(int, nExit);
  QFETCH(QString, strOut);
  QFETCH(QString, strErr);

  QProcess process;
  process.start(QStringLiteral(WEVO_BIN_DIR "/rv3100-sim"), args);
  QVERIFY(process.waitForFinished(60000));
  QCOMPARE(process.exitCode(), nExit);
  const QByteArray out = process.readAllStandardOutput();
  const QByteArray err = process.readAllStandardError();
  QVERIFY2(out.contains(strOut.toUtf8()), out.constData());
  QVERIFY2(err.contains(strErr.toUtf8()), err.constData());
  QCOMPARE(err.isEmpty(), strErr.isEmpty());
}

QTEST_GUILESS_MAIN(tst_SimTool)
#include "tst_simtool.moc"
