/*
 * Runs the command-line program once per data row and checks its exit code and its two output
 * streams. Mistakes must give their code and message on stderr with nothing on stdout, while help
 * must succeed with nothing on stderr. The rows need no device or simulator, since the program is
 * expected to stop at the command line.
 */
#include "tests/support/CliProcess.h"

#include <QTest>

// The command line itself: which words and options are accepted, the exit codes of mistakes, and
// that every command answers --help.
class tst_CliUsage : public QObject
{
  Q_OBJECT

private slots:
  void commandLine_data();
  void commandLine();
  void help_data();
  void help();
};

void tst_CliUsage::commandLine_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("nExit");
  QTest::addColumn<QString>("strError");

  QTest::newRow("no command") << QStringList{} << 2 << "No command given.";
  QTest::newRow("unknown command") << QStringList{"frob"} << 2 << "Unknown command: frob";
  QTest::newRow("new without file") << QStringList{"new"} << 2 << "Expected one argument.";
  QTest::newRow("new with two files")
      << QStringList{"new", "a.rv3", "b.rv3"} << 2 << "Expected one argument.";
  QTest::newRow("unknown option") << QStringList{"dump", "a.rv3", "--bogus"} << 2 << "Unknown option 'bogus'";
  // The three baud rows fail at different stages. "fast" and 0 are no usable number and come back
  // in quotes, while 14400 is a number outside the list, so its message has no quotes and names
  // the speeds to choose from.
  QTest::newRow("baud not a number") << QStringList{"new", "a.rv3", "--baud", "fast"} << 2
                                     << "Invalid value for --baud: 'fast'";
  QTest::newRow("baud zero") << QStringList{"new", "a.rv3", "--baud", "0"} << 2
                             << "Invalid value for --baud: '0'";
  QTest::newRow("baud not on the Serial line page") << QStringList{"new", "a.rv3", "--baud", "14400"} << 2
                                                    << "Invalid value for --baud: 14400 (one of 300,";
  QTest::newRow("parity unknown") << QStringList{"new", "a.rv3", "--parity", "mark"} << 2
                                  << "Invalid parity: mark";
  // One above 4000, the value the timing test passes with success, so this row holds the upper
  // limit exactly.
  QTest::newRow("reply timeout too long") << QStringList{"new", "a.rv3", "--reply-timeout", "4001"} << 2
                                          << "Invalid value for --reply-timeout: '4001'";
  // The value starts with a dash, so the row also shows that -1 is taken as the value of the
  // option before it and not as an option of its own.
  QTest::newRow("eol delay negative")
      << QStringList{"new", "a.rv3", "--eol-delay", "-1"} << 2 << "Invalid value for --eol-delay: '-1'";
  QTest::newRow("empty port") << QStringList{"new", "a.rv3", "--port", ""} << 2 << "Invalid value for --port";
  QTest::newRow("detect without port") << QStringList{"detect"} << 2 << "--port DEV is required.";
  // This row has the command but no port, the next one has the port but no command, so each
  // message is tied to the one thing left out.
  QTest::newRow("send without port") << QStringList{"send", "VB2"} << 2 << "--port DEV is required.";
  QTest::newRow("send without command")
      << QStringList{"send", "--port", "/dev/null"} << 2 << "Expected one argument.";
  QTest::newRow("send address too high")
      << QStringList{"send", "--port", "/dev/null", "--address", "100", "VB2"} << 2
      << "Invalid value for --address: '100'";
  QTest::newRow("run negative duration")
      << QStringList{"run", "a.rv3", "--for", "-1"} << 2 << "Invalid value for --for: '-1'";
  QTest::newRow("demo duration not a number")
      << QStringList{"demo", "--for", "soon"} << 2 << "Invalid value for --for: 'soon'";
}

void tst_CliUsage::commandLine()
{
  QFETCH(QStringList, args);
  QFETCH(int, nExit);
  QFETCH(QString, strError);

  const CCliResult result = RunCli(args);
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, nExit);
  // A part of the message is enough, which is why rows may stop early, as the one for 14400 does
  // after "300,".
  QVERIFY2(result.err.contains(strError.toUtf8()), result.err.constData());
  // A usage error points at the help and touches nothing.
  QVERIFY(result.err.contains("--help"));
  QVERIFY(result.out.isEmpty());
  // Several rows are new commands that would create this file if they were accepted. The path is
  // relative to the test's working directory, so a leftover a.rv3 there fails the rows as well.
  QVERIFY(!QFile::exists(QStringLiteral("a.rv3")));
}

void tst_CliUsage::help_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QStringList>("expected");

  QTest::newRow("program") << QStringList{"--help"}
                           << QStringList{"new", "dump", "run", "detect", "send", "demo", "Exit codes"};
  QTest::newRow("new") << QStringList{"new", "--help"}
                       << QStringList{"Usage: wevo-cli new", "--port",      "--baud",   "--parity",
                                      "--reply-timeout",     "--eol-delay", "--online", "FILE"};
  QTest::newRow("dump") << QStringList{"dump", "-h"} << QStringList{"Usage: wevo-cli dump", "FILE"};
  // The sentence for exit code 3 is expected in one piece, so a help text that wraps inside it
  // fails this row.
  QTest::newRow("run") << QStringList{"run", "--help"}
                       << QStringList{"Usage: wevo-cli run", "--for", "--events", "--trace",
                                      "3 an output lost records during the run"};
  QTest::newRow("detect") << QStringList{"detect", "--help"}
                          << QStringList{"Usage: wevo-cli detect", "--port", "--trace"};
  QTest::newRow("send") << QStringList{"send", "--help"}
                        << QStringList{"Usage: wevo-cli send", "--address", "COMMAND"};
  QTest::newRow("demo") << QStringList{"demo", "--help"} << QStringList{"Usage: wevo-cli demo", "--for"};
}

void tst_CliUsage::help()
{
  QFETCH(QStringList, args);
  QFETCH(QStringList, expected);

  const CCliResult result = RunCli(args);
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 0);
  QVERIFY(result.err.isEmpty());
  // The texts are searched in the raw output, without folding line breaks or runs of spaces.
  for (const QString& strText : expected)
    QVERIFY2(result.out.contains(strText.toUtf8()), qPrintable(strText));
}

QTEST_GUILESS_MAIN(tst_CliUsage)
#include "tst_cliusage.moc"
