#include "sim/SimBus.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int WAIT_MS = 10000;

QByteArray Request(int nAddress, const QByteArray& command)
{
  return '\x01' + QByteArray::number(nAddress).rightJustified(2, '0') + command + "\r\n";
}

// The client's end of the line, with plain termios reads and writes.
class CPtyClient
{
public:
  explicit CPtyClient(const QString& strPath)
  {
    m_nFd = ::open(QFile::encodeName(strPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Locked as the programs lock a port, so that another process that reopens a pty number it
    // used before, now the bus's, cannot join the line and send requests of its own.
    if (m_nFd >= 0)
      ::flock(m_nFd, LOCK_EX | LOCK_NB);
    termios tio{};
    if (m_nFd >= 0 && ::tcgetattr(m_nFd, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(m_nFd, TCSANOW, &tio);
    }
  }
  ~CPtyClient()
  {
    if (m_nFd >= 0)
      ::close(m_nFd);
  }
  CPtyClient(const CPtyClient&) = delete;
  CPtyClient& operator=(const CPtyClient&) = delete;

  bool IsOpen() const { return m_nFd >= 0; }

  // Writes all the bytes, waiting while the line is full; false when it stays full for
  // nTimeoutMs, which means the bus stopped reading.
  bool Send(const QByteArray& bytes, int nTimeoutMs = WAIT_MS)
  {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    qsizetype nSent = 0;
    while (nSent < bytes.size()) {
      const ssize_t nWritten = ::write(m_nFd, bytes.constData() + nSent, bytes.size() - nSent);
      if (nWritten > 0) {
        nSent += nWritten;
        continue;
      }
      if (nWritten < 0 && errno != EAGAIN)
        return false;
      const auto nLeft =
          std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now());
      if (nLeft.count() <= 0)
        return false;
      pollfd fd{m_nFd, POLLOUT, 0};
      ::poll(&fd, 1, static_cast<int>(nLeft.count()));
    }
    return true;
  }

  // Reads until the bytes read end with the tail, or until nTimeoutMs passed; false when the line
  // hung up.
  bool ReadUntil(const QByteArray& tail, QByteArray& bytes, int nTimeoutMs = WAIT_MS)
  {
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!bytes.endsWith(tail)) {
      const auto nLeft =
          std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now());
      if (nLeft.count() <= 0)
        return true;
      pollfd fd{m_nFd, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(nLeft.count())) <= 0)
        continue;
      char buffer[256];
      const ssize_t nRead = ::read(m_nFd, buffer, sizeof buffer);
      if (nRead > 0)
        bytes.append(buffer, nRead);
      else if (nRead == 0 || errno != EAGAIN)
        return false;
    }
    return true;
  }

  // Everything up to and including the tail.
  QByteArray Collect(const QByteArray& tail)
  {
    QByteArray bytes;
    ReadUntil(tail, bytes);
    return bytes;
  }

private:
  int m_nFd = -1;
};

// A bus on a pty with indicators 5 and 12.
class CFixture
{
public:
  explicit CFixture(std::initializer_list<int> addresses = {5, 12})
  {
    m_bus.SetSeed(1);
    m_bOpen = m_bus.OpenPty();
    for (int nAddress : addresses)
      m_bus.AddIndicator(nAddress);
    m_pClient = std::make_unique<CPtyClient>(m_bus.SlavePath());
  }

  // Sends a request, then one to 12 that is surely answered; returns what came before that
  // second reply, which is also waited for.
  QByteArray Exchange(const QByteArray& request)
  {
    const QByteArray sentinel = m_bus.StatusString(12) + "\r\n";
    m_pClient->Send(request);
    m_pClient->Send(Request(12, "?S"));
    const QByteArray bytes = m_pClient->Collect(sentinel);
    return bytes.endsWith(sentinel) ? bytes.chopped(sentinel.size()) : "(no sentinel) " + bytes;
  }

  CSimBus m_bus;
  bool m_bOpen = false;
  std::unique_ptr<CPtyClient> m_pClient;
};

} // namespace

class TestSimBus : public QObject
{
  Q_OBJECT

private slots:
  void onlyTheAddressedIndicatorAnswers_data()
  {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("answered");
    QTest::newRow("address 5") << Request(5, "?V") << true;
    QTest::newRow("address 12, limits") << Request(12, "?I") << true;
    QTest::newRow("no indicator at 7") << Request(7, "?V") << false;
    QTest::newRow("address 00") << Request(0, "?V") << false;
    QTest::newRow("no address, two indicators") << QByteArray("?V\r\n") << false;
    QTest::newRow("LF without CR") << QByteArray("\x01"
                                                 "05?V\n")
                                   << false;
    QTest::newRow("one address digit") << QByteArray("\x01"
                                                     "5?V\r\n")
                                       << false;
    QTest::newRow("empty command") << Request(5, "") << false;
    QTest::newRow("unknown command") << Request(5, "?Q") << false;
    QTest::newRow("junk before SOH") << "junk" + Request(5, "?V") << true;
  }
  void onlyTheAddressedIndicatorAnswers()
  {
    QFETCH(QByteArray, request);
    QFETCH(bool, answered);
    CFixture fixture;
    QVERIFY(fixture.m_bOpen && fixture.m_pClient->IsOpen());
    const QByteArray reply = fixture.Exchange(request);
    if (answered) {
      QVERIFY2(reply.startsWith('\x02') && reply.endsWith("\r\n"), reply.constData());
    } else {
      QCOMPARE(reply, QByteArray());
    }
    const std::optional<CSimRequest> logged = fixture.m_bus.WaitForRequest(0, WAIT_MS);
    QVERIFY(logged.has_value());
    QCOMPARE(logged->m_bAnswered, answered);
  }

  void unaddressedRequestReachesALoneIndicator()
  {
    CFixture fixture({12});
    QVERIFY(fixture.Exchange("?V\r\n").contains("RV-3100"));
  }

  void logHoldsRequestsInOrder()
  {
    CFixture fixture;
    const auto tBefore = std::chrono::steady_clock::now();
    fixture.Exchange(Request(5, "VB1"));
    QCOMPARE(fixture.m_bus.RequestCount(), 2);
    const std::vector<CSimRequest> requests = fixture.m_bus.Requests();
    QCOMPARE(requests.at(0).m_nAddress, 5);
    QCOMPARE(requests.at(0).m_command, QByteArray("VB1"));
    QCOMPARE(requests.at(0).m_raw, Request(5, "VB1"));
    QCOMPARE(requests.at(0).m_reply, QByteArray("\x02VB1\r\n"));
    QCOMPARE(requests.at(1).m_nAddress, 12);
    QVERIFY(tBefore <= requests.at(0).m_tArrival && requests.at(0).m_tArrival <= requests.at(1).m_tArrival);
    QVERIFY(!fixture.m_bus.WaitForRequest(2, 50).has_value());
    fixture.m_bus.ClearRequests();
    QCOMPARE(fixture.m_bus.RequestCount(), 0);
    fixture.Exchange(Request(5, "Y"));
    const std::optional<CSimRequest> printout = fixture.m_bus.WaitForRequest(0, WAIT_MS);
    QVERIFY(printout.has_value());
    QCOMPARE(printout->m_command, QByteArray("Y"));
  }

  void weightAndKeysOverTheLine()
  {
    CFixture fixture;
    fixture.m_bus.SetLoad(5, 12.5);
    QCOMPARE(fixture.Exchange(Request(5, "?S")), QByteArray("F7FFFF9F244903000000\r\n"));
    QCOMPARE(fixture.Exchange(Request(5, "VB5")), QByteArray("\x02VB5\r\n"));
    QCOMPARE(fixture.Exchange(Request(5, "?I")), QByteArray("\x02"
                                                            "000, 000.00, 000.00, 012.50,K\r\n"));
    QCOMPARE(fixture.Exchange(Request(5, "!I000,00001.0,00002.0,00000.0,K")),
             QByteArray("\x02"
                        "000, 001.00, 002.00, 000.00,K\r\n"));
    QVERIFY(fixture.m_bus.QueuePrintout(5));
    QCOMPARE(fixture.Exchange(Request(5, "Y")),
             QByteArray("\x02   12.50 kg G \r\n\x02    0.00 kg T \r\n\x02   12.50 kg N \r\n"));
    QVERIFY(!fixture.m_bus.SetLoad(7, 1.0));
  }

  void faultsChangeTheReply_data()
  {
    QTest::addColumn<QString>("fault");
    QTest::newRow("silent") << QStringLiteral("silent");
    QTest::newRow("drop") << QStringLiteral("drop");
    QTest::newRow("garble") << QStringLiteral("garble");
    QTest::newRow("cut") << QStringLiteral("cut");
  }
  void faultsChangeTheReply()
  {
    QFETCH(QString, fault);
    CFixture fixture;
    const QByteArray clean = fixture.m_bus.StatusString(5) + "\r\n";
    CSimFaults faults;
    faults.m_bSilent = fault == QLatin1String("silent");
    faults.m_dDropProbability = fault == QLatin1String("drop") ? 1.0 : 0.0;
    faults.m_dGarbleProbability = fault == QLatin1String("garble") ? 1.0 : 0.0;
    faults.m_dCutProbability = fault == QLatin1String("cut") ? 1.0 : 0.0;
    QVERIFY(fixture.m_bus.SetFaults(5, faults));
    QByteArray reply = fixture.Exchange(Request(5, "?S"));
    if (fault == QLatin1String("garble")) {
      QCOMPARE(reply.size(), clean.size());
      int nDifferent = 0;
      for (qsizetype i = 0; i < clean.size(); ++i)
        nDifferent += reply.at(i) != clean.at(i) ? 1 : 0;
      QCOMPARE(nDifferent, 1);
    } else if (fault == QLatin1String("cut")) {
      // Never the whole status string: a cut that kept its 20 characters would decode as sound.
      for (int i = 0; i < 30; ++i, reply = fixture.Exchange(Request(5, "?S"))) {
        QVERIFY(!reply.isEmpty() && reply.size() < clean.size() - 2);
        QVERIFY(clean.startsWith(reply));
      }
    } else {
      QCOMPARE(reply, QByteArray());
    }
    // A silent indicator does not act on commands either; a dropped reply's command still acts.
    fixture.m_bus.SetLoad(5, 3.0);
    fixture.Exchange(Request(5, "VB5"));
    fixture.m_bus.SetFaults(5, CSimFaults());
    QCOMPARE(fixture.m_bus.LimitsString(5).mid(20, 7),
             fault == QLatin1String("silent") ? " 000.00" : " 003.00");
  }

  void lateReplyMeetsTheNextRequest()
  {
    CFixture fixture;
    CSimFaults faults;
    faults.m_nLateMs = 300;
    fixture.m_bus.SetFaults(5, faults);
    fixture.m_pClient->Send(Request(5, "?V"));
    fixture.m_pClient->Send(Request(12, "?S"));
    const QByteArray bytes = fixture.m_pClient->Collect("V1.20\r\n");
    QCOMPARE(bytes, fixture.m_bus.StatusString(12) + "\r\n\x02RV-3100 V1.20\r\n");
  }

  void unreadLineDoesNotPileUp()
  {
    CFixture fixture;
    // The client never reads. Once the pty stays full the replies it refuses are lost, as on a
    // wire nobody listens to: each request is done once its reply is written or lost, and the bus
    // goes on reading. The requests go in batches smaller than the bus's queue of waiting replies,
    // so a reply kept back for a reader would keep its batch from ever being done, however much
    // the pty holds. Each request is sent exactly once: a retried send would hide requests that
    // never arrived. All the replies are more than twice what a pty holds.
    constexpr int nRequests = 10000;
    constexpr int nBatch = 100;
    for (int nSent = 0; nSent < nRequests;) {
      for (int i = 0; i < nBatch; ++i, ++nSent)
        QVERIFY2(fixture.m_pClient->Send(Request(5, "?V")), qPrintable(QString::number(nSent)));
      const std::optional<CSimRequest> last = fixture.m_bus.WaitForRequest(nSent - 1, WAIT_MS);
      QVERIFY2(last.has_value(), qPrintable(QString::number(nSent)));
      QVERIFY(last->m_bAnswered);
    }
    QCOMPARE(fixture.m_bus.RequestCount(), nRequests);
  }

  void unsolicitedLinesComeByThemselves()
  {
    CFixture fixture;
    CSimFaults faults;
    faults.m_nUnsolicitedMs = 20;
    faults.m_unsolicitedLine = "\x02hello\r\n";
    fixture.m_bus.SetFaults(12, faults);
    QCOMPARE(fixture.m_pClient->Collect("\x02hello\r\n\x02hello\r\n"),
             QByteArray("\x02hello\r\n\x02hello\r\n"));
    QCOMPARE(fixture.m_bus.RequestCount(), 0);
  }

  void hangUpAndComeBack()
  {
    QTemporaryDir dir;
    const QString strLink = dir.filePath(QStringLiteral("ttySIM"));
    CSimBus bus;
    QVERIFY(bus.OpenPty(strLink));
    QCOMPARE(bus.SlavePath(), strLink);
    bus.AddIndicator(5);
    {
      CPtyClient client(strLink);
      QVERIFY(client.IsOpen());
      bus.HangUp(200);
      QByteArray bytes;
      QVERIFY(!client.ReadUntil("\n", bytes));
    }
    QTRY_VERIFY_WITH_TIMEOUT(bus.IsOpen(), WAIT_MS);
    CPtyClient client(strLink);
    QVERIFY(client.IsOpen());
    client.Send(Request(5, "?V"));
    QVERIFY(client.Collect("\r\n").contains("RV-3100"));
  }

  void servesAnExistingDevice()
  {
    // The test holds the master of a pty; the bus opens its slave as it would a serial device.
    int nMaster = -1;
    int nSlave = -1;
    char szName[256] = {};
    QCOMPARE(::openpty(&nMaster, &nSlave, szName, nullptr, nullptr), 0);
    ::close(nSlave);
    CSimBus bus;
    QVERIFY(!bus.OpenDevice(QString::fromLocal8Bit(szName), 14400, 'N'));
    QVERIFY(!bus.OpenDevice(QStringLiteral("/dev/no-such-port"), 9600, 'N'));
    QVERIFY(bus.OpenDevice(QString::fromLocal8Bit(szName), 9600, 'E'));
    QCOMPARE(bus.SlavePath(), QString::fromLocal8Bit(szName));
    bus.AddIndicator(5);
    const QByteArray request = Request(5, "?V");
    QCOMPARE(::write(nMaster, request.constData(), request.size()), request.size());
    QVERIFY(bus.WaitForRequest(0, WAIT_MS).has_value());
    char buffer[64] = {};
    QVERIFY(::read(nMaster, buffer, sizeof buffer - 1) > 0);
    QVERIFY(QByteArray(buffer).contains("RV-3100"));
    bus.Close();
    ::close(nMaster);
  }

  void pacingTakesTheLineTime()
  {
    CFixture fixture;
    fixture.m_bus.SetLineSpeed(1200, 'E');
    fixture.m_bus.SetPacing(true);
    const auto tStart = std::chrono::steady_clock::now();
    fixture.m_pClient->Send(Request(5, "?S"));
    QCOMPARE(fixture.m_pClient->Collect("\r\n").size(), 22);
    // 22 bytes of 11 bits at 1200 baud cannot arrive in less than about 200 ms.
    QVERIFY(std::chrono::steady_clock::now() - tStart >= 190ms);
  }

  void scenarioRunsAWeighingCycle()
  {
    CFixture fixture({3});
    fixture.m_bus.SetTurnaround(0);
    QVERIFY(fixture.m_bus.SetScenario(3, true, 10.0));
    bool bMotion = false;
    bool bStableLoaded = false;
    bool bEmptyAfterPrint = false;
    QByteArray printout;
    const auto tEnd = std::chrono::steady_clock::now() + 60s;
    while (!bEmptyAfterPrint && std::chrono::steady_clock::now() < tEnd) {
      fixture.m_pClient->Send(Request(3, "?S"));
      const QByteArray status = fixture.m_pClient->Collect("\r\n");
      const int nLamps = ~status.left(2).toInt(nullptr, 16) & 0xFF;
      const bool bZero = (nLamps & 0x40) != 0;
      bMotion = bMotion || (nLamps & 0x20);
      bStableLoaded = bStableLoaded || (!(nLamps & 0x20) && !bZero);
      bEmptyAfterPrint = !printout.isEmpty() && bZero;
      fixture.m_pClient->Send(Request(3, "Y"));
      fixture.m_pClient->Send(Request(3, "?V"));
      printout += fixture.m_pClient->Collect("V1.20\r\n").replace(QByteArray("\x02RV-3100 V1.20\r\n"), "");
    }
    QVERIFY(bMotion);
    QVERIFY(bStableLoaded);
    QVERIFY2(bEmptyAfterPrint, printout.constData());
    const QList<QByteArray> lines = printout.split('\n');
    QVERIFY(lines.size() >= 3);
    QVERIFY(lines.at(0).endsWith(" kg G \r") && lines.at(1).endsWith(" kg T \r") &&
            lines.at(2).endsWith(" kg N \r"));
    const double dGross = lines.at(0).mid(1, 8).trimmed().toDouble();
    QVERIFY(dGross > 0.0 && dGross < 3000.0);
  }
};

QTEST_GUILESS_MAIN(TestSimBus)
#include "tst_simbus.moc"
