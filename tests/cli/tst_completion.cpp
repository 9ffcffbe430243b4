/*
 * Loads the completion script into a fresh bash, sets the variables a shell would set on Tab, and
 * reads back the replies. Complete() does this for the three tests, which compare the replies with
 * fixed lists, with the options in each program's help, and with what the commands accept when the
 * offered speeds are passed to them. A failing bash comes back as a marker in place of the
 * replies, so callers must not take a non-empty list for success. The cases run in a temporary
 * folder, where the speed test also creates its set-up file.
 */
#include "tests/support/CliProcess.h"
#include "tests/support/HelpOptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The bash completion as a shell offers it: in plain bash and with bash-completion loaded, the
// values it offers are those the commands accept, and the ports it lists are serial lines.
class tst_Completion : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void offers_data();
  void offers();
  void offersEveryOptionOfTheHelp_data();
  void offersEveryOptionOfTheHelp();
  void offeredSpeedsAreAccepted_data();
  void offeredSpeedsAreAccepted();

private:
  // What the completion offers for the command line words, the last one being completed.
  static QStringList Complete(const QStringList& words, bool bWithBashCompletion);

  // The working folder of every case, so that no file of the build tree is offered.
  QTemporaryDir m_dir;
};

namespace {

// The data folder is fixed at compile time, and the script is found two levels above it in the
// source tree, so the test uses the script as it stands there and not an installed copy.
const QString COMPLETION_FILE =
    QDir::cleanPath(QStringLiteral(WEVO_TEST_DATA_DIR "/../../res/completion/wevo-cli"));
const QString BASH_COMPLETION = QStringLiteral("/usr/share/bash-completion/bash_completion");

// Makes one bash word of any text. Inside single quotes only the quote itself is special, so it is
// written as close, escaped quote, reopen: it's becomes 'it'\''s', and an empty word becomes '',
// which still counts as a word.
QString Quoted(const QString& strWord)
{
  QString strQuoted = strWord;
  strQuoted.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + strQuoted + u'\'';
}

} // namespace

void tst_Completion::initTestCase()
{
  QVERIFY(m_dir.isValid());
  // Child processes inherit this folder, so bash completes file names in it and the commands
  // resolve a.rv3 there.
  QVERIFY(QDir::setCurrent(m_dir.path()));
}

// Needs at least two words, because the script reads the last two entries of COMP_WORDS. An empty
// last word stands for a cursor after a space, where nothing has been typed yet.
QStringList tst_Completion::Complete(const QStringList& words, bool bWithBashCompletion)
{
  QStringList quoted;
  for (const QString& strWord : words)
    quoted.append(Quoted(strWord));
  const QString strFunction = words.first() == QLatin1String("rv3100-sim") ? QStringLiteral("_rv3100_sim")
                                                                           : QStringLiteral("_wevo_cli");
  QString strScript;
  // Loaded before the completion script, so that its helpers exist when that script is read. A
  // file that can't be sourced ends bash with code 3, which is reported below as a failure.
  if (bWithBashCompletion)
    strScript += QStringLiteral("source %1 || exit 3\n").arg(Quoted(BASH_COMPLETION));
  // For wevo-cli, detect, --port and an empty word, COMP_WORDS gets four quoted entries,
  // COMP_CWORD is 3, and the function receives '' as the current and --port as the previous word.
  // The %s of printf survives arg(), which replaces only a percent sign followed by a number.
  strScript +=
      QStringLiteral("source %1 || exit 3\n"
                     "COMP_WORDS=(%2)\nCOMP_CWORD=%3\nCOMP_LINE=\"${COMP_WORDS[*]}\"\n"
                     "COMP_POINT=${#COMP_LINE}\n%4 wevo-cli \"${COMP_WORDS[-1]}\" \"${COMP_WORDS[-2]}\"\n"
                     "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
          .arg(Quoted(COMPLETION_FILE), quoted.join(u' '))
          .arg(words.size() - 1)
          .arg(strFunction);
  QProcess bash;
  bash.start(QStringLiteral("bash"),
             {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"), strScript});
  // A bash that could not be started also lands here, since waitForFinished() then returns false.
  // The marker begins with '<', which offers() looks for.
  if (!bash.waitForFinished(30000) || bash.exitCode() != 0) {
    qWarning() << bash.readAllStandardError();
    return {QStringLiteral("<bash failed>")};
  }
  const QByteArray err = bash.readAllStandardError();
  // A missing helper (bash-completion's _filedir without bash-completion) shows here.
  if (!err.isEmpty()) {
    qWarning() << err;
    return {QStringLiteral("<bash complained>")};
  }
  // With no replies printf still prints one empty line. Skipping empty parts turns that into an
  // empty list and not a list with one empty reply.
  return QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void tst_Completion::offers_data()
{
  QTest::addColumn<QStringList>("words");
  QTest::addColumn<QStringList>("offered");
  QTest::addColumn<QStringList>("notOffered");

  QTest::newRow("commands") << QStringList{"wevo-cli", ""}
                            << QStringList{"new", "run", "detect", "send", "demo", "--version"}
                            << QStringList{};
  QTest::newRow("line speeds") << QStringList{"wevo-cli", "new", "a.rv3", "--baud", ""}
                               << QStringList{"300", "9600", "38400"}
                               << QStringList{"57600", "115200", "14400"};
  QTest::newRow("output speeds") << QStringList{"wevo-cli", "set", "a.rv3", "output", "Log", "--baud", ""}
                                 << QStringList{"110", "57600", "256000"} << QStringList{};
  QTest::newRow("ports: URL forms") << QStringList{"wevo-cli", "detect", "--port", ""}
                                    << QStringList{"socket://", "rfc2217://"}
                                    << QStringList{"/dev/tty0", "/dev/tty"};
  // Nothing has to be offered here, because a machine may have no serial line whose name begins
  // with /dev/tty. Only the consoles are ruled out.
  QTest::newRow("ports: no consoles")
      << QStringList{"wevo-cli", "send", "--port", "/dev/tty"} << QStringList{}
      << QStringList{"/dev/tty0", "/dev/tty1", "/dev/tty63", "/dev/tty"};
  QTest::newRow("set objects") << QStringList{"wevo-cli", "set", "a.rv3", ""}
                               << QStringList{"line", "scale", "output", "measurement"} << QStringList{};
  QTest::newRow("run options") << QStringList{"wevo-cli", "run", "a.rv3", "--"}
                               << QStringList{"--for", "--events", "--quiet", "--trace", "--timing"}
                               << QStringList{"--port"};
  QTest::newRow("timing") << QStringList{"wevo-cli", "run", "a.rv3", "--timing", ""}
                          << QStringList{"described", "fast"} << QStringList{};
  QTest::newRow("simulator options") << QStringList{"rv3100-sim", "--"}
                                     << QStringList{"--pty", "--device", "--tcp", "--verbose", "--version"}
                                     << QStringList{};
  QTest::newRow("simulator device") << QStringList{"rv3100-sim", "--device", ""} << QStringList{"socket://"}
                                    << QStringList{"/dev/tty0"};
  // Depends on the machine: the row exists only where the device file does, and then both names of
  // the port must be offered.
  if (QFile::exists(QStringLiteral("/dev/ttyS0"))) {
    QTest::newRow("ports: ttyS and its COM name") << QStringList{"wevo-cli", "detect", "--port", ""}
                                                  << QStringList{"/dev/ttyS0", "COM1"} << QStringList{};
  }
}

void tst_Completion::offers()
{
  QFETCH(QStringList, words);
  QFETCH(QStringList, offered);
  QFETCH(QStringList, notOffered);

  // Plain bash goes first, so its checks are already done when a machine without bash-completion
  // skips the rest of the row.
  for (const bool bWithBashCompletion : {false, true}) {
    if (bWithBashCompletion && !QFile::exists(BASH_COMPLETION))
      QSKIP("bash-completion is not installed (scripts/install-deps test installs it)");
    const QStringList replies = Complete(words, bWithBashCompletion);
    const QByteArray context =
        (bWithBashCompletion ? "with bash-completion: " : "plain bash: ") + replies.join(u' ').toUtf8();
    // An empty reply is accepted only in rows that expect nothing to be offered.
    QVERIFY2(!replies.isEmpty() || offered.isEmpty(), context.constData());
    // Without this check a marker would satisfy a row that only lists values not to be offered.
    // value(0) gives an empty string for an empty list, so no replies are fine here.
    QVERIFY2(!replies.value(0).startsWith(u'<'), context.constData());
    for (const QString& strValue : offered)
      QVERIFY2(replies.contains(strValue), (strValue.toUtf8() + " missing; " + context).constData());
    for (const QString& strValue : notOffered)
      QVERIFY2(!replies.contains(strValue), (strValue.toUtf8() + " offered; " + context).constData());
  }
}

void tst_Completion::offersEveryOptionOfTheHelp_data()
{
  QTest::addColumn<QStringList>("words");
  QTest::newRow("rv3100-sim") << QStringList{"rv3100-sim"};
  // Every command the program lists, so that a new one is held to the completion too.
  const CCliResult help = RunCli({QStringLiteral("--help")});
  const QList<QStringList> commandLines = CliCommandLines(QString::fromUtf8(help.out));
  // Guards against a help text that can no longer be split into commands, which would leave few
  // rows and a test that passes without checking much.
  QVERIFY(commandLines.size() > 8);
  for (const QStringList& words : commandLines)
    QTest::newRow(qPrintable(words.join(u' '))) << QStringList{QStringLiteral("wevo-cli")} + words;
}

void tst_Completion::offersEveryOptionOfTheHelp()
{
  QFETCH(QStringList, words);
  QProcess program;
  program.start(QStringLiteral(WEVO_BIN_DIR "/") + words.first(),
                words.mid(1) + QStringList{QStringLiteral("--help")});
  QVERIFY(program.waitForFinished(30000));
  QCOMPARE(program.exitCode(), 0);
  // The names come without their dashes, which are added again for the comparison below.
  const QStringList options = HelpOptions(QString::fromUtf8(program.readAllStandardOutput()));

  // Two words mean a program and a plain command, such as wevo-cli run, so the name itself must be
  // offered after the program. The simulator has one word and no command, and longer lines are
  // left to the option check.
  if (words.size() == 2)
    QVERIFY2(Complete({words.first(), QString()}, false).contains(words.at(1)),
             qPrintable(words.at(1) + QStringLiteral(" is not offered as a command")));
  const QStringList replies = Complete(words + QStringList{QStringLiteral("--")}, false);
  QVERIFY2(replies.contains(QStringLiteral("--help")), qPrintable(replies.join(u' ')));
  // The comparison goes one way: an option of the help must be offered, but an offered option
  // absent from the help is not noticed.
  for (const QString& strOption : options)
    QVERIFY2(replies.contains(QStringLiteral("--") + strOption),
             qPrintable(QStringLiteral("--%1 is not offered: %2").arg(strOption, replies.join(u' '))));
}

void tst_Completion::offeredSpeedsAreAccepted_data()
{
  QTest::addColumn<QStringList>("completed");
  QTest::addColumn<QStringList>("command");
  // The first list is the line to complete, the second the command to run. Both end in --baud, so
  // an offered speed such as 9600 can simply be appended to the second.
  QTest::newRow("line") << QStringList{"wevo-cli", "new", "a.rv3", "--baud", ""}
                        << QStringList{"new", "a.rv3", "--force", "--baud"};
  QTest::newRow("serial output") << QStringList{"wevo-cli", "set", "a.rv3", "output", "Out", "--baud", ""}
                                 << QStringList{"set",      "a.rv3", "output", "Out",
                                                "--serial", "COM1",  "--baud"};
}

void tst_Completion::offeredSpeedsAreAccepted()
{
  QFETCH(QStringList, completed);
  QFETCH(QStringList, command);

  // Gives the set command a file to change, and --force lets the second row replace the one the
  // first row left.
  QCOMPARE(RunCli({QStringLiteral("new"), QStringLiteral("a.rv3"), QStringLiteral("--force")}).nExit, 0);
  const QStringList speeds = Complete(completed, false);
  // More than three speeds are required, so the one-element failure markers stop here and are not
  // passed to a command as a speed.
  QVERIFY(speeds.size() > 3);
  for (const QString& strSpeed : speeds) {
    const CCliResult result = RunCli(command + QStringList{strSpeed});
    QVERIFY2(result.nExit == 0, (strSpeed.toUtf8() + ": " + result.err).constData());
  }
}

QTEST_GUILESS_MAIN(tst_Completion)
#include "tst_completion.moc"
