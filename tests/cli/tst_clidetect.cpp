/*
 * Runs the program's detect command as a separate process and checks its exit code, its output and
 * what it saves. Most tests put a CSimBus with chosen indicators on a pseudo-terminal and give its
 * path as the port; the lost line is played by a small TCP server in a thread of the test. Saved
 * set-ups are read back through the program's own dump command, so these tests depend on its JSON
 * and not on the layout of the file.
 */
#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The simulator answers within 2 ms, but a loaded machine may hold it or the scan back for tens of
// milliseconds; a "?V" reply carries no address, so one that comes after its address's wait would
// count for the next address. These waits leave room for that and still keep the scan short.
const QStringList DETECT_TIMING = {"--reply-timeout", "60", "--eol-delay", "20"};

} // namespace

// `detect`: the scan over 01..99 against simulated indicators on a pseudo-terminal.
class tst_CliDetect : public QObject
{
  Q_OBJECT

private slots:
  void listsAnsweringIndicators_data();
  void listsAnsweringIndicators();
  void saveConfiguresTheSetup();
  void portCannotBeOpened();
  void lostLineIsTold();
};

// Qt Test calls this before listsAnsweringIndicators and runs that test once for each row. The
// column names and types must match its QFETCH lines.
void tst_CliDetect::listsAnsweringIndicators_data()
{
  QTest::addColumn<QList<int>>("answering");
  QTest::addColumn<QList<int>>("silent");
  QTest::addColumn<QByteArray>("expected");

  QTest::newRow("none") << QList<int>{} << QList<int>{} << QByteArray("Devices detected: 0\n");
  // The indicators are added as 12, 5 and expected as 05, 12, so output in the order of adding
  // would fail.
  QTest::newRow("two, in address order")
      << QList<int>{12, 5} << QList<int>{} << QByteArray("05\n12\nDevices detected: 2\n");
  // Takes in both ends of the scan, where a loop that stops one short would show. Address 40 is on
  // the bus but does not answer, so it must not be counted.
  QTest::newRow("first and last address, one silent")
      << QList<int>{99, 1} << QList<int>{40} << QByteArray("01\n99\nDevices detected: 2\n");
}

void tst_CliDetect::listsAnsweringIndicators()
{
  QFETCH(QList<int>, answering);
  QFETCH(QList<int>, silent);
  QFETCH(QByteArray, expected);

  CSimBus bus;
  QVERIFY(bus.OpenPty());
  for (int nAddress : answering)
    QVERIFY(bus.AddIndicator(nAddress));
  CSimFaults faults;
  faults.m_bSilent = true;
  for (int nAddress : silent) {
    QVERIFY(bus.AddIndicator(nAddress));
    QVERIFY(bus.SetFaults(nAddress, faults));
  }

  // Each of the 99 addresses is asked once, so the reply waits come to 99 times 60 ms at most,
  // about 6 s.
  const CCliResult result = RunCli(QStringList{"detect", "--port", bus.SlavePath()} + DETECT_TIMING);
  // Checked first, since the exit code means nothing for a program that did not finish.
  QVERIFY(result.bFinished);
  QVERIFY2(result.nExit == 0, result.err.constData());
  QVERIFY(result.err.isEmpty());
  QCOMPARE(result.out, expected);

  // Every address was asked once, in order, with the identity command.
  const std::vector<CSimRequest> requests = bus.Requests();
  // A failed QCOMPARE leaves the function, so the indexing below stays within the vector. Address
  // 1 is at index 0 and address 99 at index 98.
  QCOMPARE(requests.size(), size_t(99));
  for (int nAddress = 1; nAddress <= 99; ++nAddress) {
    QCOMPARE(requests[size_t(nAddress - 1)].m_nAddress, nAddress);
    QCOMPARE(requests[size_t(nAddress - 1)].m_command, QByteArray("?V"));
  }
}

// Covers three cases in turn on one bus with indicators at 5 and 12: a new file, an existing
// set-up, and a scan that fails to start. The second builds the file that the third must find
// unchanged.
void tst_CliDetect::saveConfiguresTheSetup()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(5));
  QVERIFY(bus.AddIndicator(12));
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QStringList timing = DETECT_TIMING;

  // A new file is made with the line settings given.
  const QString strNew = dir.filePath(QStringLiteral("new.rv3"));
  CCliResult result = RunCli(QStringList{"detect", "--port", bus.SlavePath(), "--save", strNew} + timing);
  QCOMPARE(result.nExit, 0);
  QCOMPARE(result.out, QByteArray("05\n12\nDevices detected: 2\n"));
  QJsonObject setup = QJsonDocument::fromJson(RunCli({"dump", strNew}).out).object();
  QCOMPARE(setup.value("line").toObject().value("port").toString(), bus.SlavePath());
  QCOMPARE(setup.value("line").toObject().value("eolDelay").toInt(), 20);
  const QJsonArray detectedFlags{"configured", "detected", "show"};
  // The whole array is compared, so an additional scale or key would fail too. New names count the
  // scales found and not their addresses: address 12 becomes "Scale 2".
  QCOMPARE(setup.value("scales").toArray(), QJsonArray({QJsonObject{{"address", 5},
                                                                    {"name", "Scale 1"},
                                                                    {"flags", detectedFlags},
                                                                    {"refreshMs", 500},
                                                                    {"frame", QJsonArray{0, 0}}},
                                                        QJsonObject{{"address", 12},
                                                                    {"name", "Scale 2"},
                                                                    {"flags", detectedFlags},
                                                                    {"refreshMs", 500},
                                                                    {"frame", QJsonArray{0, 0}}}}));

  // An existing set-up keeps its line and its names; a configured address that is silent is freed.
  const QString strPlant = dir.filePath(QStringLiteral("plant.rv3"));
  QCOMPARE(RunCli(QStringList{"new", strPlant, "--port", bus.SlavePath()} + timing).nExit, 0);
  // Address 12 answers and has a name and refresh time of its own to lose; address 40, set next,
  // has no indicator on the bus.
  QCOMPARE(RunCli({"set", strPlant, "scale", "12", "--name", "Dock", "--refresh", "2000"}).nExit, 0);
  QCOMPARE(RunCli({"set", strPlant, "scale", "40", "--name", "Gone"}).nExit, 0);
  // No port or timing is given, so the scan can reach the bus only by the line stored in the
  // set-up.
  result = RunCli({"detect", "--save", strPlant});
  QCOMPARE(result.nExit, 0);
  setup = QJsonDocument::fromJson(RunCli({"dump", strPlant}).out).object();
  QCOMPARE(setup.value("line").toObject().value("replyTimeout").toInt(), 60);
  const QJsonArray scales = setup.value("scales").toArray();
  // The scales come in address order: 5 newly found, 12 kept, and 40, which is still listed but
  // has lost its flags.
  QCOMPARE(scales.size(), 3);
  QCOMPARE(scales.at(0).toObject().value("name").toString(), QStringLiteral("Scale 1"));
  QCOMPARE(scales.at(1).toObject().value("name").toString(), QStringLiteral("Dock"));
  QCOMPARE(scales.at(1).toObject().value("refreshMs").toInt(), 2000);
  QCOMPARE(scales.at(1).toObject().value("flags").toArray(), detectedFlags);
  QCOMPARE(scales.at(2).toObject().value("address").toInt(), 40);
  QCOMPARE(scales.at(2).toObject().value("flags").toArray(), QJsonArray());

  // A port that cannot be opened leaves the file as it was.
  QFile file(strPlant);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The raw bytes are compared, so even rewriting the same set-up in another form would count as a
  // change.
  const QByteArray before = file.readAll();
  file.close();
  result = RunCli({"detect", "--port", "/dev/wevo-no-such-port", "--save", strPlant});
  QCOMPARE(result.nExit, 1);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), before);
}

void tst_CliDetect::portCannotBeOpened()
{
  const CCliResult result = RunCli({"detect", "--port", "/dev/wevo-no-such-port"});
  QCOMPARE(result.nExit, 1);
  // Not even the line with the count may appear, as "Devices detected: 0" would pass for a
  // finished scan.
  QVERIFY(result.out.isEmpty());
  QCOMPARE(result.err,
           QByteArray("Error initalizing serial port!\n/dev/wevo-no-such-port: No such file or directory\n"));
}

// The port opens, as the connection is accepted, and fails only once the scan uses it. This is
// another path than a port that cannot be opened.
void tst_CliDetect::lostLineIsTold()
{
  // A device server that takes every connection and drops it at once.
  const int nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  QVERIFY(nListen >= 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port number is still 0 here, so the system picks a free one and test runs side by side do
  // not collide; getsockname then reads back which it was.
  QVERIFY(::bind(nListen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
  QVERIFY(::listen(nListen, 8) == 0);
  socklen_t nLength = sizeof address;
  QVERIFY(::getsockname(nListen, reinterpret_cast<sockaddr*>(&address), &nLength) == 0);
  // Written by the test and read by the server thread, hence atomic.
  std::atomic<bool> bStop = false;
  std::thread server([&] {
    while (!bStop) {
      pollfd pfd = {nListen, POLLIN, 0};
      // Waits 50 ms at most, so the loop soon sees bStop; a bare accept would block for ever once
      // no more connections come.
      if (::poll(&pfd, 1, 50) > 0) {
        const int nClient = ::accept(nListen, nullptr, nullptr);
        if (nClient >= 0)
          ::close(nClient);
      }
    }
  });
  const QString strUrl = QStringLiteral("socket://127.0.0.1:%1").arg(ntohs(address.sin_port));
  const CCliResult result = RunCli(QStringList{"detect", "--port", strUrl} + DETECT_TIMING);
  // The thread is stopped and joined before any result is checked. A failing check returns from
  // the function, and destroying a thread that is still joinable ends the whole test program. The
  // listening socket is closed after the join, as the thread polls it until then.
  bStop = true;
  server.join();
  ::close(nListen);
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 1);
  // The range named is the whole of 01 to 99, so no address was settled before the line went.
  QVERIFY2(
      result.err.contains("The line was lost during the scan; addresses 01 to 99 were left as they were."),
      result.err.constData());
}

// Needs no display, as just a QCoreApplication is made. The moc file is included because the test
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_CliDetect)
#include "tst_clidetect.moc"
