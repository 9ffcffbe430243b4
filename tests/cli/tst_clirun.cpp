/*
 * Runs the command-line program as a child process, mostly against a simulated bus on a
 * pseudo-terminal, and compares what it printed, what it logged and what the bus received. Where a
 * bus is used, it is opened first, because its slave path becomes the port in the CRunSetup; the
 * set-up is then written to the shared temporary folder and only after that does the program
 * start. RunCli serves the runs that end by themselves, while tests that send a signal, pipe
 * stdout or replace the environment drive a QProcess directly. ParseEvents and EventsOf turn
 * stdout into objects to count and inspect, and LogLines does the same for the weighing log.
 */
#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"
#include "tests/support/SimBusStart.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/stat.h>

namespace {

// Every line of out as a JSON object; an empty list when any line is not one.
QList<QJsonObject> ParseEvents(const QByteArray& out)
{
  QList<QJsonObject> events;
  const QList<QByteArray> lines = out.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // The newline after the last event leaves one empty piece: "a\nb\n" splits into "a", "b" and
    // "". Only that final piece is passed over; an empty line further up goes to the parser and
    // fails there.
    if (lines[i].isEmpty() && i == lines.size() - 1)
      break;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(lines[i], &error);
    // One bad line discards the events already gathered, so a caller's size or emptiness check
    // fails instead of passing on the readable part.
    if (error.error != QJsonParseError::NoError || !document.isObject())
      return {};
    events.append(document.object());
  }
  return events;
}

// Filters by kind and, when nAddress is not negative, by address as well. The order of the run is
// kept, so last() on the result is the latest such event. An event with no address reads as 0 and
// therefore does not match a filter for 3 or 7.
QList<QJsonObject> EventsOf(const QList<QJsonObject>& events, const QString& strKind, int nAddress = -1)
{
  QList<QJsonObject> found;
  for (const QJsonObject& event : events) {
    if (event.value("event").toString() == strKind &&
        (nAddress < 0 || event.value("address").toInt() == nAddress))
      found.append(event);
  }
  return found;
}

// A missing log and an empty one both give an empty list, so a test that expects one line fails on
// either. Only '\n' is split off; a '\r' before it stays in the line for the caller to trim.
QList<QByteArray> LogLines(const QString& strPath)
{
  QFile file(strPath);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QList<QByteArray> lines = file.readAll().split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

} // namespace

// `run`: a set-up run headless against simulated indicators on a pseudo-terminal, its JSON events,
// its weighing log, and how it ends.
class tst_CliRun : public QObject
{
  Q_OBJECT

private slots:
  void init();
  void pollsAndLogs();
  void listensAndShowsTraffic();
  void displayOutputWrites_data();
  void displayOutputWrites();
  void journalStampsTheLines();
  void emptySetupSaysItListensOnly();
  void stopSignalDuringExchangeLosesNothing_data();
  void stopSignalDuringExchangeLosesNothing();
  void readerGoneClosesCleanly();
  void outputThatCannotOpenIsReported();
  void failures_data();
  void failures();

private:
  QString Path(const QString& strName) const { return m_dir.filePath(strName); }

  // One folder serves all tests and data rows of the object and is deleted with it. Files from
  // earlier tests are therefore still there, which is why the tests use different file names.
  QTemporaryDir m_dir;
};

void tst_CliRun::init()
{
  QVERIFY(m_dir.isValid());
}

void tst_CliRun::pollsAndLogs()
{
  CSimBus bus;
  QVERIFY(CSimBusStart::Start(bus, 7, 12.5, false));
  QVERIFY(bus.SetLimits(7, 10.0, 15.0));
  // One record is queued although the run asks for printouts again and again. That is what lets
  // the test demand exactly one reading event and one log line below.
  QVERIFY(bus.QueuePrintout(7));
  QVERIFY(bus.AddIndicator(3));
  QVERIFY(bus.ForceDisplayMessage(3, QStringLiteral("error 0")));
  // An indicator on the bus that the set-up does not name is never asked.
  QVERIFY(bus.AddIndicator(20));

  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 20;
  setup.m_scales = {{7, QStringLiteral("Hopper"), 250}, {3, QStringLiteral("Dock"), 500}};
  setup.m_strLogPath = Path(QStringLiteral("weighing.log"));
  const QString strPath = Path(QStringLiteral("run.rv3"));
  QVERIFY(setup.Write(strPath));

  const CCliResult result = RunCli({"run", strPath, "--events", "--for", "2.5"});
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 0);
  QVERIFY2(result.err.isEmpty(), result.err.constData());
  const QList<QJsonObject> events = ParseEvents(result.out);
  QVERIFY(!events.isEmpty());
  // The default of 7 lets events that carry no address pass. One from address 20 would fail both
  // halves, since 20 is neither 7 nor 3.
  for (const QJsonObject& event : events)
    QVERIFY(event.value("address").toInt(7) == 7 || event.value("address").toInt() == 3);

  const QList<QJsonObject> statusOf7 = EventsOf(events, "status", 7);
  QVERIFY(!statusOf7.isEmpty());
  const QJsonObject status = statusOf7.last();
  // The defaults in these checks are the opposite of the expected value, so a missing key fails:
  // without "commError", toBool(true) gives true and the comparison with false does not hold.
  QCOMPARE(status.value("commError").toBool(true), false);
  QCOMPARE(status.value("display").toString().remove(' '), QStringLiteral("12.50"));
  const QJsonObject lamps = status.value("lamps").toObject();
  // The count pins the whole set of lamps, so one added or dropped shows here even when the four
  // looked at below are unchanged.
  QCOMPARE(lamps.size(), 13);
  QCOMPARE(lamps.value("kg").toBool(), true);
  QCOMPARE(lamps.value("lb").toBool(true), false);
  QCOMPARE(lamps.value("accept").toBool(), true);
  QCOMPARE(lamps.value("over").toBool(true), false);
  QCOMPARE(EventsOf(events, "status", 3).last().value("display").toString(), QStringLiteral("error 0"));

  const QList<QJsonObject> limitsOf7 = EventsOf(events, "limits", 7);
  QVERIFY(!limitsOf7.isEmpty());
  const QJsonObject limits = limitsOf7.last();
  QCOMPARE(limits.value("commError").toBool(true), false);
  const QJsonObject under = limits.value("under").toObject();
  QCOMPARE(under.value("valid").toBool(), true);
  QCOMPARE(under.value("unit").toInt(-1), 0);
  QVERIFY(qAbs(under.value("kg").toDouble() - 10.0) < 1e-9);
  QVERIFY(qAbs(limits.value("over").toObject().value("value").toDouble() - 15.0) < 1e-9);
  // The two defaults differ on purpose of the comparison: if "decimals" were missing on both
  // sides, -1 against -2 would still fail.
  QCOMPARE(limits.value("decimals").toInt(-1), under.value("decimals").toInt(-2));
  // Reading an absent key quietly yields a default value, so presence is checked by name; the key
  // itself is the failure message.
  for (const char* pszKey : {"valid", "value", "pounds", "unit", "number", "unitText", "kg", "decimals"})
    QVERIFY2(under.contains(pszKey), pszKey);

  // The one printout record: as an event, and as a line of the weighing log.
  const QList<QJsonObject> readings = EventsOf(events, "reading");
  QCOMPARE(readings.size(), 1);
  const QJsonObject reading = readings.first();
  QCOMPARE(reading.value("address").toInt(), 7);
  QCOMPARE(reading.value("scale").toString(), QStringLiteral("Hopper"));
  const QJsonObject gross = reading.value("gross").toObject();
  QCOMPARE(gross.value("valid").toBool(), true);
  QVERIFY(qAbs(gross.value("kg").toDouble() - 12.5) < 1e-9);

  const QList<QByteArray> log = LogLines(setup.m_strLogPath);
  QCOMPARE(log.size(), 1);
  // Trimming takes off what is left of the line end after the split at '\n'. The nine fields are
  // then counted before any is indexed, since fields[4] on a shorter list would be out of range.
  const QList<QByteArray> fields = log.first().trimmed().split(';');
  QCOMPARE(fields.size(), 9);
  QCOMPARE(fields[1], QByteArray("07"));
  QCOMPARE(fields[2], QByteArray("Hopper"));
  // The event's number may carry padding blanks that the log's field does not, so they are removed
  // before the two are compared.
  QCOMPARE(fields[3], gross.value("number").toString().remove(' ').toUtf8());
  QCOMPARE(fields[4], gross.value("unitText").toString().toUtf8());

  // Each round asks "Y", "?S", "?I", in that order; nothing else was sent to an indicator.
  const std::vector<CSimRequest> requests = bus.Requests();
  // Two indicators with three commands each make six requests for one full pass. The check also
  // guards the fixed indexes 0 to 2 below, because a failed QVERIFY leaves the function.
  QVERIFY(requests.size() >= 6);
  for (const CSimRequest& request : requests) {
    QVERIFY(request.m_nAddress == 7 || request.m_nAddress == 3);
    QVERIFY(request.m_command == "Y" || request.m_command == "?S" || request.m_command == "?I");
  }
  QCOMPARE(requests[0].m_command, QByteArray("Y"));
  QCOMPARE(requests[1].m_command, QByteArray("?S"));
  QCOMPARE(requests[2].m_command, QByteArray("?I"));
}

void tst_CliRun::listensAndShowsTraffic()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(9));
  CSimFaults faults;
  faults.m_nUnsolicitedMs = 200;
  QVERIFY(bus.SetFaults(9, faults));

  // Nothing is polled, so only the line's listening, every three seconds, takes what arrives.
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  const QString strPath = Path(QStringLiteral("listen.rv3"));
  QVERIFY(setup.Write(strPath));

  // Listening every three seconds comes due at 3 s and then at 6 s. A run of 3.6 s therefore holds
  // exactly one, with 0.6 s to spare, and the single event expected below depends on that length.
  const CCliResult result = RunCli({"run", strPath, "--events", "--for", "3.6"});
  QCOMPARE(result.nExit, 0);
  const QList<QJsonObject> events = ParseEvents(result.out);
  QCOMPARE(events.size(), 1);
  // Comparing whole objects also rules out extra keys, such as an address the program could not
  // know for unsolicited text.
  QCOMPARE(events.first(), QJsonDocument::fromJson(R"({"event":"traffic","text":"UNSOLICITED"})").object());
  QCOMPARE(bus.RequestCount(), 0);
}

void tst_CliRun::displayOutputWrites_data()
{
  // The run goes on-line whether the file opens the port itself or not.
  QTest::addColumn<bool>("bStoredOnline");
  QTest::newRow("stored off-line") << false;
  QTest::newRow("stored on-line") << true;
}

void tst_CliRun::displayOutputWrites()
{
  QFETCH(bool, bStoredOnline);
  CSimBus bus;
  QVERIFY(CSimBusStart::Start(bus, 4, 2.0));

  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_scales = {{4, QStringLiteral("Bench"), 250}};
  setup.m_bDisplay = true;
  setup.m_bOnline = bStoredOnline;
  const QString strPath = Path(QStringLiteral("display.rv3"));
  QVERIFY(setup.Write(strPath));

  const CCliResult result = RunCli({"run", strPath, "--events", "--for", "1.5"});
  QCOMPARE(result.nExit, 0);
  const QList<QJsonObject> displays = EventsOf(ParseEvents(result.out), "display");
  QCOMPARE(displays.size(), 1);
  QCOMPARE(displays.first().value("output").toString(), QStringLiteral("Screen"));
  // The leader's line, as written.
  const QList<QString> fields = displays.first().value("text").toString().split(';');
  QCOMPARE(fields.size(), 9);
  QCOMPARE(fields[2], QStringLiteral("Bench"));
  // The event carries the line end inside its text, so the ninth field still ends in CR and LF
  // after the split at ';'.
  QVERIFY(fields[8].endsWith(QStringLiteral("\r\n")));

  // Without --events nothing goes to stdout; stderr has a stamped line per record and a summary.
  QVERIFY(bus.QueuePrintout(4));
  const CCliResult plain = RunCli({"run", strPath, "--for", "1"});
  QCOMPARE(plain.nExit, 0);
  QVERIFY(plain.out.isEmpty());
  const QStringList lines = QString::fromUtf8(plain.err).split('\n', Qt::SkipEmptyParts);
  QCOMPARE(lines.size(), 2);
  // Static, so the pattern is compiled once for both data rows. Two blanks divide the stamp from
  // the address, " +" allows for column padding, and the end is left open for whatever follows the
  // weight.
  static const QRegularExpression record(
      QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  04 Bench +gross +2\\.00 kg"));
  QVERIFY2(record.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
  // The time in the summary varies from run to run, so only the text before and after it is
  // compared.
  QVERIFY2(lines.at(1).startsWith("Stopped after ") &&
               lines.at(1).endsWith("; weighing records: 1; indicators that stopped answering: 0."),
           qPrintable(lines.at(1)));

  // Quiet, only failures would be said.
  QVERIFY(bus.QueuePrintout(4));
  const CCliResult quiet = RunCli({"run", strPath, "--for", "1", "-q"});
  QCOMPARE(quiet.nExit, 0);
  QVERIFY(quiet.out.isEmpty() && quiet.err.isEmpty());
}

void tst_CliRun::journalStampsTheLines()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(4));
  QVERIFY(bus.QueuePrintout(4));
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_scales = {{4, QStringLiteral("Bench"), 250}};
  const QString strPath = Path(QStringLiteral("journal.rv3"));
  QVERIFY(setup.Write(strPath));

  // The journal names its stream by device and inode; a file stands in for it here.
  const QString strErr = Path(QStringLiteral("journal.err"));
  // The file has to exist before stat can give its inode. QProcess later opens the same path and
  // truncates it, which keeps the inode, so the identity put into the environment still fits.
  QFile errFile(strErr);
  QVERIFY(errFile.open(QIODevice::WriteOnly));
  errFile.close();
  struct stat info = {};
  QCOMPARE(::stat(QFile::encodeName(strErr).constData(), &info), 0);
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The form is device, colon, inode, both in decimal: device 2049 and inode 77 give "2049:77".
  env.insert("JOURNAL_STREAM", QStringLiteral("%1:%2").arg(info.st_dev).arg(info.st_ino));
  process.setProcessEnvironment(env);
  process.setStandardErrorFile(strErr);
  process.start(CliProgramPath(), {"run", strPath, "--for", "1"});
  QVERIFY(process.waitForFinished(120000));
  QCOMPARE(process.exitCode(), 0);
  QVERIFY(errFile.open(QIODevice::ReadOnly));
  const QByteArray err = errFile.readAll();
  // The line begins with the address, where the plain run in displayOutputWrites has date and time
  // first; the journal adds its own stamp.
  QVERIFY2(err.startsWith("04 Bench "), err.constData());
}

void tst_CliRun::emptySetupSaysItListensOnly()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  const QString strPath = Path(QStringLiteral("empty.rv3"));
  // The program's own `new` makes this set-up, so the test also covers that a freshly created file
  // can be run as it is.
  QCOMPARE(RunCli({"new", strPath, "--port", bus.SlavePath()}).nExit, 0);
  const CCliResult result = RunCli({"run", strPath, "--for", "0.2"});
  QCOMPARE(result.nExit, 0);
  QVERIFY(result.err.startsWith(strPath.toUtf8() + ": no indicator is configured; listening only.\n"));
}

void tst_CliRun::stopSignalDuringExchangeLosesNothing_data()
{
  QTest::addColumn<int>("nSignal");
  QTest::newRow("SIGTERM (service manager)") << int(SIGTERM);
  QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
  QTest::newRow("SIGQUIT (quit key)") << int(SIGQUIT);
  QTest::newRow("SIGINT (interrupt key)") << int(SIGINT);
}

void tst_CliRun::stopSignalDuringExchangeLosesNothing()
{
  QFETCH(int, nSignal);
  CSimBus bus;
  QVERIFY(CSimBusStart::Start(bus, 5, 7.25));
  // Late answers keep each exchange long enough for the signal to arrive in the middle of one.
  CSimFaults faults;
  faults.m_nLateMs = 250;
  // The delay must stay below the reply timeout set further down: at 250 ms against 400 ms an
  // answer is late but still accepted. A delay above the timeout would turn the exchanges into
  // communication errors.
  QVERIFY(bus.SetFaults(5, faults));

  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 400;
  setup.m_scales = {{5, QStringLiteral("Silo"), 250}};
  // The signal number in the names gives each row its own log, so the count of one line cannot
  // include a record from another row.
  setup.m_strLogPath = Path(QStringLiteral("silo-%1.log").arg(nSignal));
  const QString strPath = Path(QStringLiteral("silo-%1.rv3").arg(nSignal));
  QVERIFY(setup.Write(strPath));

  QProcess process;
  // There is no --for, so nothing but the signal is meant to end this run. If it went on
  // regardless, waitForFinished would give up after two minutes and the test would fail.
  process.start(CliProgramPath(), {"run", strPath, "--events"});
  QVERIFY(process.waitForStarted());
  const qint64 nPid = process.processId();
  std::atomic<bool> bSignalled = false;
  // The signal as soon as the printout query arrives, before the indicator has answered it.
  bus.SetRequestObserver([&](const CSimRequest& request) {
    if (request.m_command == "Y" && !bSignalled.exchange(true))
      ::kill(static_cast<pid_t>(nPid), nSignal);
  });

  QVERIFY(process.waitForFinished(120000));
  // The observer refers to local variables declared after the bus, which are destroyed before it,
  // so it is taken off while they still exist.
  bus.SetRequestObserver(nullptr);
  QVERIFY2(bSignalled, process.readAllStandardError().constData());
  // A signal left to its default action would end the process as a crash. NormalExit with code 0
  // shows that the program caught it and closed down by itself.
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 0);
  QVERIFY(process.readAllStandardError().isEmpty());

  // The record the indicator gave away during the closing exchange reached the measurements.
  const QList<QJsonObject> events = ParseEvents(process.readAllStandardOutput());
  const QList<QJsonObject> readings = EventsOf(events, "reading", 5);
  QCOMPARE(readings.size(), 1);
  QVERIFY(qAbs(readings.first().value("gross").toObject().value("kg").toDouble() - 7.25) < 1e-9);
  QCOMPARE(LogLines(setup.m_strLogPath).size(), 1);
  // Every request that went out was carried out to its end and reported; those still queued at
  // the signal were dropped without going out.
  const std::vector<CSimRequest> requests = bus.Requests();
  QVERIFY(!requests.empty());
  const auto CountOf = [&requests](const QByteArray& command) {
    return std::count_if(requests.begin(), requests.end(),
                         [&command](const CSimRequest& request) { return request.m_command == command; });
  };
  // If three "?S" went out, three status events must have come back. A request cut off without a
  // report would leave fewer events than requests. "Y" is not compared this way, because a reading
  // appears only when a record was waiting.
  QCOMPARE(EventsOf(events, "status", 5).size(), CountOf("?S"));
  QCOMPARE(EventsOf(events, "limits", 5).size(), CountOf("?I"));
}

void tst_CliRun::readerGoneClosesCleanly()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(6));
  QVERIFY(bus.QueuePrintout(6));
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_scales = {{6, QStringLiteral("Press"), 250}};
  setup.m_strLogPath = Path(QStringLiteral("press.log"));
  const QString strPath = Path(QStringLiteral("press.rv3"));
  QVERIFY(setup.Write(strPath));

  // The events go to a reader that leaves after the first line.
  QProcess process;
  QProcess reader;
  // The pipe is joined before either process starts, since each is given its end of it at its
  // start.
  process.setStandardOutputProcess(&reader);
  reader.start(QStringLiteral("head"), {"-n", "1"});
  process.start(CliProgramPath(), {"run", strPath, "--events"});
  QVERIFY(reader.waitForStarted() && process.waitForStarted());
  QVERIFY(reader.waitForFinished(60000));
  QVERIFY(process.waitForFinished(60000));
  QCOMPARE(ParseEvents(reader.readAllStandardOutput()).size(), 1);
  // Writing to a pipe without a reader raises SIGPIPE, which kills a process that leaves it at its
  // default. The normal exit shows that the program noticed the loss and ended the run, which has
  // no --for to end it otherwise.
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 0);
  QCOMPARE(LogLines(setup.m_strLogPath).size(), 1);
}

void tst_CliRun::outputThatCannotOpenIsReported()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_strSerialOutputPort = QStringLiteral("/dev/wevo-no-such-port");
  const QString strPath = Path(QStringLiteral("output.rv3"));
  QVERIFY(setup.Write(strPath));

  // The prompt goes to stderr and the run goes on.
  const CCliResult result = RunCli({"run", strPath, "--for", "0.5"});
  QCOMPARE(result.nExit, 0);
  QVERIFY2(result.err.startsWith("Error initializing output: Port2\n"), result.err.constData());
}

void tst_CliRun::failures_data()
{
  QTest::addColumn<QString>("strKind");
  QTest::addColumn<QString>("strError");

  QTest::newRow("missing file") << "none"
                                << "Cannot load";
  QTest::newRow("not a set-up") << "text"
                                << "wrong signature";
  QTest::newRow("unknown leader") << "leader"
                                  << "The measurement leader [4242] is unknown.\n";
  QTest::newRow("port cannot be opened")
      << "port"
      << "Error initalizing serial port!\n/dev/wevo-no-such-port: No such file or directory\n";
  QTest::newRow("port stored on-line cannot be opened")
      << "online port"
      << "Error initalizing serial port!\n/dev/wevo-no-such-port: No such file or directory\n";
}

void tst_CliRun::failures()
{
  QFETCH(QString, strKind);
  QFETCH(QString, strError);

  // The rows share this path and leave the file behind, so "missing file" has to stay the first
  // row: it writes nothing and relies on nothing being there yet.
  const QString strPath = Path(QStringLiteral("failing.rv3"));
  CRunSetup setup;
  // The port is missing in all rows. The rows about the file itself expect only their own message,
  // so the program must reject the file before it tries the port.
  setup.m_strPort = QStringLiteral("/dev/wevo-no-such-port");
  setup.m_scales = {{1, QStringLiteral("One"), 500}};
  setup.m_bOnline = strKind == QLatin1String("online port");
  if (strKind != QLatin1String("none"))
    QVERIFY(setup.Write(strPath));
  QFile file(strPath);
  if (strKind == QLatin1String("text")) {
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("a text file\n");
  } else if (strKind == QLatin1String("leader")) {
    // The set-up ends with its measurement count; one measurement of leader 4242 instead.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(file.size() - 4));
    // The first four bytes overwrite the count with a little-endian 1. The last two, 92 10, are
    // 0x1092 or 4242 and extend the file. The length of 6 is given because the zero bytes would
    // otherwise end the string early.
    file.write(QByteArray("\x01\x00\x00\x00\x92\x10", 6));
  }
  // Closing flushes the changed bytes before the program reads them; for rows that did not open
  // the file it does nothing.
  file.close();

  const CCliResult result = RunCli({"run", strPath, "--events", "--for", "30"});
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 1);
  QVERIFY(result.out.isEmpty());
  // One line, or the port's message with its detail on a second.
  QCOMPARE(result.err.count('\n'), qMax<qsizetype>(1, strError.count('\n')));
  QVERIFY2(result.err.contains(strError.toUtf8()), result.err.constData());
}

QTEST_GUILESS_MAIN(tst_CliRun)
#include "tst_clirun.moc"
