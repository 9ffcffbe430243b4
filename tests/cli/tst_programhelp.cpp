/*
 * Starts the built programs in a stripped environment and checks their help, version text, usage
 * errors and manual pages. Run() is the common path: it prepares the environment, waits for the
 * program and hands back exit code and both streams, which the tests then compare. Two of the
 * tests read the program's own help to learn which commands or options to check, so new ones are
 * covered without a new row. The last test is the one that lets the desktop program really start,
 * on Qt's offscreen platform.
 */
#include "core/Version.h"
#include "tests/support/HelpOptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The three programs' help as an administrator meets it: one style (the bare name after "Usage:",
// the same words for the help and the version options), no display needed, the port forms named
// wherever a port is asked for.
class tst_ProgramHelp : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void help_data();
  void help();
  void version_data();
  void version();
  void portOptionsNameEveryForm_data();
  void portOptionsNameEveryForm();
  void usageErrorsNeedNoDisplay_data();
  void usageErrorsNeedNoDisplay();
  void manPageNamesEveryOption_data();
  void manPageNamesEveryOption();
  void desktopStartsWithoutRuntimeDirectoryWarning();

private:
  // An exit code of -1 stays when the program timed out, could not be started or crashed. No test
  // expects it, so these cases fail the first comparison.
  struct CRun
  {
    int nExit = -1;
    QString out;
    QString err;
  };
  // Runs a program of the build tree without a display, a runtime directory or a home of the user's.
  CRun Run(const QString& strProgram, const QStringList& args, const QStringList& extraEnv = {}) const;

  // One home serves every run of the class, so what a program stores there is still present for
  // later runs.
  QTemporaryDir m_home;
};

void tst_ProgramHelp::initTestCase()
{
  QVERIFY(m_home.isValid());
}

// Builds the environment in three steps whose order matters: copy the caller's, take out what a
// desktop session provides, then add the pairs in extraEnv. As these come last, a test can put
// back a variable that was just removed.
tst_ProgramHelp::CRun tst_ProgramHelp::Run(const QString& strProgram, const QStringList& args,
                                           const QStringList& extraEnv) const
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* pszName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
    env.remove(QString::fromLatin1(pszName));
  env.insert(QStringLiteral("HOME"), m_home.path());
  // Splits at the first '=' only: A=b=c sets A to b=c, so values may contain the sign themselves.
  for (const QString& strPair : extraEnv)
    env.insert(strPair.section(u'=', 0, 0), strPair.section(u'=', 1));
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(WEVO_BIN_DIR "/") + strProgram, args);
  CRun run;
  // After a minute the program is killed, and the second wait lets it end before the QProcess
  // object is destroyed. The output read so far is dropped.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  // exitCode() has no meaning after a crash, so that case is mapped to -1 explicitly.
  run.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

void tst_ProgramHelp::help_data()
{
  QTest::addColumn<QString>("program");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("usage");
  QTest::addColumn<QStringList>("expected");

  // These texts are demanded from all three programs, which is what holds their help to one
  // wording. The row for a single command lists its own texts, as it is not asked for --version.
  const QStringList common{"-h, --help", "Shows this help.", "--version", "Shows the version."};
  QTest::newRow("wevo --help") << "wevo" << QStringList{"--help"} << "Usage: wevo [options] [FILE.rv3]"
                               << common + QStringList{"--demo", "--no-splash", "--for <SECONDS>"};
  QTest::newRow("wevo -h") << "wevo" << QStringList{"-h"} << "Usage: wevo " << common;
  QTest::newRow("wevo-cli --help") << "wevo-cli" << QStringList{"--help"} << "Usage: wevo-cli COMMAND"
                                   << common + QStringList{"run", "Exit codes"};
  QTest::newRow("wevo-cli -h") << "wevo-cli" << QStringList{"-h"} << "Usage: wevo-cli COMMAND" << common;
  QTest::newRow("wevo-cli run --help") << "wevo-cli" << QStringList{"run", "--help"} << "Usage: wevo-cli run "
                                       << QStringList{"-h, --help",
                                                      "Shows this help.",
                                                      "stderr",
                                                      "--events",
                                                      "as JSON on stdout",
                                                      "Exit codes: 0 the run ended",
                                                      "1 the set-up could not be loaded",
                                                      "2 usage error"};
  QTest::newRow("rv3100-sim --help") << "rv3100-sim" << QStringList{"--help"} << "Usage: rv3100-sim [options]"
                                     << common + QStringList{"-v, --verbose", "Exit codes"};
  QTest::newRow("rv3100-sim -h") << "rv3100-sim" << QStringList{"-h"} << "Usage: rv3100-sim " << common;
}

void tst_ProgramHelp::help()
{
  QFETCH(QString, program);
  QFETCH(QStringList, args);
  QFETCH(QString, usage);
  QFETCH(QStringList, expected);

  const CRun run = Run(program, args);
  QCOMPARE(run.nExit, 0);
  // Comparing with an empty text also catches warnings that Qt prints while a program starts, not
  // only messages of the program itself.
  QCOMPARE(run.err, QString());
  QVERIFY2(run.out.startsWith(usage), qPrintable(run.out));
  // Texts may wrap across lines.
  const QString strFlat = run.out.simplified();
  for (const QString& strText : expected)
    QVERIFY2(strFlat.contains(strText), qPrintable(strText + QStringLiteral(" missing in:\n") + run.out));
  // -v is verbose where a program has it, never the version.
  QVERIFY(!run.out.contains(QStringLiteral("-v, --version")));
  // Qt's built-in help and version options describe themselves with "Displays ...", so the word
  // would reveal that a program fell back on them.
  QVERIFY(!run.out.contains(QStringLiteral("Displays")));
}

void tst_ProgramHelp::version_data()
{
  QTest::addColumn<QString>("program");
  QTest::newRow("wevo") << "wevo";
  QTest::newRow("wevo-cli") << "wevo-cli";
  QTest::newRow("rv3100-sim") << "rv3100-sim";
}

void tst_ProgramHelp::version()
{
  QFETCH(QString, program);
  const CRun run = Run(program, {QStringLiteral("--version")});
  QCOMPARE(run.nExit, 0);
  QCOMPARE(run.err, QString());
  // The whole output is compared, so an extra line fails too. The literals around the version
  // macro are joined at compile time: the result is the program's name, a space, the version, then
  // the licence line.
  QCOMPARE(run.out, program + QStringLiteral(" " WEVO_VERSION_STRING
                                             "\nLicensed under the Apache License, Version 2.0.\n"));
}

void tst_ProgramHelp::portOptionsNameEveryForm_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("option");
  QTest::newRow("new") << QStringList{"new", "--help"} << "--port";
  QTest::newRow("detect") << QStringList{"detect", "--help"} << "--port";
  QTest::newRow("send") << QStringList{"send", "--help"} << "--port";
  QTest::newRow("set line") << QStringList{"set", "a.rv3", "line", "--help"} << "--port";
  // An output takes its port through --serial, so the option to look up is part of the row.
  QTest::newRow("set output") << QStringList{"set", "a.rv3", "output", "Out", "--help"} << "--serial";
}

void tst_ProgramHelp::portOptionsNameEveryForm()
{
  QFETCH(QStringList, args);
  QFETCH(QString, option);
  const CRun run = Run(QStringLiteral("wevo-cli"), args);
  QCOMPARE(run.nExit, 0);
  // The option's own paragraph, up to the next option.
  const qsizetype nAt = run.out.indexOf(QStringLiteral("  ") + option + u' ');
  QVERIFY2(nAt >= 0, qPrintable(run.out));
  const qsizetype nNext = run.out.indexOf(QStringLiteral("\n  -"), nAt);
  // For the last option no next one is found, and a length of -1 makes mid() take the rest of the
  // text. simplified() joins wrapped lines, so "device path" is found even when it is split over
  // two.
  const QString strText = run.out.mid(nAt, nNext < 0 ? -1 : nNext - nAt).simplified();
  for (const char* pszForm : {"COMn", "device path", "socket://host:port", "rfc2217://host:port"})
    QVERIFY2(strText.contains(QLatin1String(pszForm)), qPrintable(strText));
}

void tst_ProgramHelp::usageErrorsNeedNoDisplay_data()
{
  QTest::addColumn<QString>("program");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("error");
  QTest::newRow("wevo: unknown option")
      << "wevo" << QStringList{"--bogus"} << "wevo: Unknown option 'bogus'.";
  // Only the beginning of the message is given, which is enough for the startsWith() check.
  QTest::newRow("wevo: two files") << "wevo" << QStringList{"a.rv3", "b.rv3"}
                                   << "wevo: Expected one set-up file";
  QTest::newRow("wevo: bad duration") << "wevo" << QStringList{"--for", "soon"} << "--for takes a number";
  QTest::newRow("wevo-cli: unknown option")
      << "wevo-cli" << QStringList{"run", "--bogus"} << "wevo-cli run: Unknown option 'bogus'.";
  QTest::newRow("rv3100-sim: unknown option")
      << "rv3100-sim" << QStringList{"--bogus"} << "rv3100-sim: Unknown option 'bogus'.";
}

void tst_ProgramHelp::usageErrorsNeedNoDisplay()
{
  QFETCH(QString, program);
  QFETCH(QStringList, args);
  QFETCH(QString, error);
  const CRun run = Run(program, args);
  // A Qt desktop application aborts when it finds no display, and Run() would report that as -1.
  // Code 2 therefore shows that the arguments were judged before the display was needed.
  QCOMPARE(run.nExit, 2);
  QVERIFY2(run.err.startsWith(error), qPrintable(run.err));
  QCOMPARE(run.out, QString());
}

void tst_ProgramHelp::manPageNamesEveryOption_data()
{
  QTest::addColumn<QString>("program");
  QTest::addColumn<QStringList>("args");
  QTest::newRow("wevo") << "wevo" << QStringList{};
  QTest::newRow("rv3100-sim") << "rv3100-sim" << QStringList{};
  // Every command the program lists, so that a new one is held to its page too.
  const CRun help = Run(QStringLiteral("wevo-cli"), {QStringLiteral("--help")});
  const QList<QStringList> commandLines = CliCommandLines(help.out);
  // Checked while the rows are built, because too short a list would silently leave commands
  // untested.
  QVERIFY(commandLines.size() > 8);
  for (const QStringList& words : commandLines)
    QTest::newRow(qPrintable(words.join(u' '))) << "wevo-cli" << words;
}

void tst_ProgramHelp::manPageNamesEveryOption()
{
  QFETCH(QString, program);
  QFETCH(QStringList, args);
  const CRun run = Run(program, args + QStringList{QStringLiteral("--help")});
  QCOMPARE(run.nExit, 0);
  const QStringList options = HelpOptions(run.out);
  // Only dump and load may have no options of their own. Elsewhere an empty list means that the
  // help could not be read, and the loop below would pass without checking anything.
  QVERIFY2(!options.isEmpty() || args.value(0) == QLatin1String("dump") ||
               args.value(0) == QLatin1String("load"),
           qPrintable(run.out));

  // There is one page per program, so the rows for the commands of wevo-cli all search the same
  // wevo-cli.1.
  QFile page(
      QDir::cleanPath(QStringLiteral(WEVO_TEST_DATA_DIR "/../../res/man/") + program + QStringLiteral(".1")));
  QVERIFY(page.open(QIODevice::ReadOnly));
  // The page writes a minus as \-.
  const QString strPage =
      QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
  // A command stands in the page by its name, each of its options by its own.
  if (!args.isEmpty())
    QVERIFY2(strPage.contains(QStringLiteral("\"") + args.first() + u' ') ||
                 strPage.contains(QStringLiteral(".BR ") + args.first() + u' '),
             qPrintable(QStringLiteral("%1 is not in %2").arg(args.first(), page.fileName())));
  for (const QString& strOption : options) {
    // The lookahead refuses a match that goes on as a longer name: --for is not satisfied by
    // --force, but is by "--for" followed by a space, a quote or a full stop. An option counts as
    // named wherever it stands in the page, not only under its command.
    const QRegularExpression named(QStringLiteral("--") + QRegularExpression::escape(strOption) +
                                   QStringLiteral("(?![a-z0-9-])"));
    QVERIFY2(strPage.contains(named),
             qPrintable(QStringLiteral("--%1 is not in %2").arg(strOption, page.fileName())));
  }
}

// Run() removes the platform variable, so it is handed back as offscreen to let the window system
// part start without a display. The duration of 0 makes the program end by itself, well before
// Run() would kill it.
void tst_ProgramHelp::desktopStartsWithoutRuntimeDirectoryWarning()
{
  // As root in a shell of su or a service: no runtime directory.
  const CRun run = Run(QStringLiteral("wevo"),
                       {QStringLiteral("--no-splash"), QStringLiteral("--for"), QStringLiteral("0")},
                       {QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                        QStringLiteral("XDG_CONFIG_HOME=") + m_home.path() + QStringLiteral("/config")});
  // Checked first, since a program that failed early might not have reached the point where the
  // warning is printed.
  QCOMPARE(run.nExit, 0);
  QVERIFY2(!run.err.contains(QStringLiteral("XDG_RUNTIME_DIR")), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(tst_ProgramHelp)
#include "tst_programhelp.moc"
