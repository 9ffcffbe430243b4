/*
 * Runs the rv3100-sim program as a child process and checks it from outside. commandLine()
 * compares exit code and output for one set of arguments per row. faultsOnTheChosenIndicators()
 * starts two indicators on one line, opens that line through the link the program creates, polls
 * both with "?S" and checks who answers and how late. The program must have printed something
 * before the line is opened, and the line must be in raw mode before the first request.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int SIM_TOOL_WAIT_MS = 10000;

// Reads from fd until a CR LF ends what came, or nTimeoutMs without a byte.
QByteArray ReadLine(int fd, int nTimeoutMs)
{
  // The caller gets whatever came before a timeout or an error, possibly nothing, and has to check
  // the size. A read can take up to 256 bytes at once, so the result is not cut at the first CR
  // LF.
  QByteArray received;
  while (!received.endsWith("\r\n")) {
    pollfd pfd = {fd, POLLIN, 0};
    // The timeout starts anew with each wait, so it limits the gap between bytes and not the total
    // time.
    if (::poll(&pfd, 1, nTimeoutMs) <= 0)
      break;
    char buffer[256];
    const ssize_t nRead = ::read(fd, buffer, sizeof buffer);
    if (nRead <= 0)
      break;
    received.append(buffer, nRead);
  }
  return received;
}

} // namespace

// rv3100-sim's command line: help, version and the exit codes wevo-cli has too.
class tst_SimTool : public QObject
{
  Q_OBJECT

private slots:
  void commandLine_data();
  void commandLine();
  void faultsOnTheChosenIndicators_data();
  void faultsOnTheChosenIndicators();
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
  // Code 1 stands for a device that cannot be opened, while the rows with wrong arguments expect
  // 2. The line break right after the path means that nothing else may follow it.
  QTest::newRow("missing device") << QStringList{"--device", "/dev/wevo-no-such-port"} << 1 << ""
                                  << "rv3100-sim: cannot open /dev/wevo-no-such-port\n";
  QTest::newRow("drop above 100") << QStringList{"--drop", "101"} << 2 << ""
                                  << "--drop needs a percentage 0 to 100";
  QTest::newRow("garble not a number") << QStringList{"--garble", "much"} << 2 << ""
                                       << "--garble needs a percentage 0 to 100";
  // Zero is a number but is refused as well.
  QTest::newRow("late 0") << QStringList{"--late", "0"} << 2 << ""
                          << "--late needs a number of milliseconds";
  // Five seconds of silence do not fit into a period of two.
  QTest::newRow("silent longer than its period") << QStringList{"--silent", "5/2"} << 2 << ""
                                                 << "--silent needs SECONDS/EVERY";
  QTest::newRow("fault on an absent indicator")
      << QStringList{"--scales", "1,2", "--fault-scales", "3"} << 2 << ""
      << "--fault-scales names 3, which is not in --scales";
  QTest::newRow("help lists the faults") << QStringList{"--help"} << 0 << "--silent <SECONDS/EVERY>"
                                         << "";
}

void tst_SimTool::faultsOnTheChosenIndicators_data()
{
  QTest::addColumn<QStringList>("faults");
  // Per indicator 1 and 2: whether it answers, and how late at least (ms).
  QTest::addColumn<QList<bool>>("answers");
  QTest::addColumn<QList<int>>("lateMs");
  // 100 percent makes the outcome certain, so one request per indicator is enough. Indicator 1
  // shows that the fault stays with the chosen one.
  QTest::newRow("drop on 2") << QStringList{"--drop", "100", "--fault-scales", "2"}
                             << QList<bool>{true, false} << QList<int>{0, 0};
  QTest::newRow("late on all") << QStringList{"--late", "250"} << QList<bool>{true, true}
                               << QList<int>{250, 250};
  // Silence for 3600 of every 7200 seconds outlasts the test by far, so it cannot end between
  // start and request.
  QTest::newRow("silent on 1") << QStringList{"--silent", "3600/7200", "--fault-scales", "1"}
                               << QList<bool>{false, true} << QList<int>{0, 0};
}

void tst_SimTool::faultsOnTheChosenIndicators()
{
  QFETCH(QStringList, faults);
  QFETCH(QList<bool>, answers);
  QFETCH(QList<int>, lateMs);

  // Declared before the process, so it is destroyed after it: the program has ended by the time
  // its directory is removed, even when a check returns early.
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString strLink = dir.filePath(QStringLiteral("line"));
  QProcess process;
  // WEVO_BIN_DIR has to be a string literal, because it is joined with the program name at compile
  // time.
  process.start(QStringLiteral(WEVO_BIN_DIR "/rv3100-sim"),
                QStringList{"--scales", "1,2", "--link", strLink} + faults);
  // The program prints the path once the line is there.
  QVERIFY(process.waitForReadyRead(SIM_TOOL_WAIT_MS));
  // O_NOCTTY keeps the line from becoming the test's controlling terminal. O_NONBLOCK leaves the
  // waiting to poll() in ReadLine.
  const int fd = ::open(QFile::encodeName(strLink).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  QVERIFY(fd >= 0);
  termios tio = {};
  QVERIFY(::tcgetattr(fd, &tio) == 0);
  ::cfmakeraw(&tio);
  // A terminal in its usual mode may echo, hold input back until a line ends and turn CR into LF,
  // which would spoil the "\r\n" that ReadLine looks for.
  QVERIFY(::tcsetattr(fd, TCSANOW, &tio) == 0);
  for (int nIndex = 0; nIndex < 2; ++nIndex) {
    // The request is 0x01, the address with two digits, the command and CR LF, so indicator 1 gets
    // "01?S".
    const QByteArray request =
        QByteArray("\x01") + QByteArray::number(nIndex + 1).rightJustified(2, '0') + "?S\r\n";
    // Taken before the write, so the measured time covers the whole delay and cannot come out too
    // short for a late answer.
    const auto tSent = std::chrono::steady_clock::now();
    QCOMPARE(::write(fd, request.constData(), size_t(request.size())), request.size());
    // A missing answer is told by the time a present one takes, with a wide margin.
    const QByteArray reply = ReadLine(fd, answers[nIndex] ? SIM_TOOL_WAIT_MS : 1000);
    const auto nMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tSent)
            .count();
    // A status reply is 20 hex digits and CR LF, 22 bytes. Anything shorter counts as no answer.
    QCOMPARE(reply.size() == 22, answers[nIndex]);
    QVERIFY2(nMs >= lateMs[nIndex], qPrintable(QString::number(nMs)));
  }
  ::close(fd);
  // Sends SIGTERM on Unix. The program has to catch it and leave with code 0.
  process.terminate();
  QVERIFY(process.waitForFinished(SIM_TOOL_WAIT_MS));
  QCOMPARE(process.exitCode(), 0);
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
  // An empty expected text is contained in any output, so this check alone would let unexpected
  // errors pass. The comparison after it demands an empty stderr exactly where the row expects
  // none.
  QVERIFY2(err.contains(strErr.toUtf8()), err.constData());
  QCOMPARE(err.isEmpty(), strErr.isEmpty());
}

QTEST_GUILESS_MAIN(tst_SimTool)
#include "tst_simtool.moc"
