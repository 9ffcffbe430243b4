// The line over raw TCP, against simulated indicators offered on the loopback address.
#include "core/doc/Scale.h"
#include "core/line/IndicatorLine.h"
#include "core/line/PortUrl.h"
#include "core/line/Rfc2217LineTransport.h"
#include "core/line/TcpLineTransport.h"
#include "sim/SimBus.h"
#include "sim/SimTcpRelay.h"
#include "tests/support/CompletionRecorder.h"
#include "tests/support/RefusingLoopbackPort.h"
#include "tests/support/StatusPoller.h"

#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int WAIT_MS = 10000;

// A socket listening on a free port of 127.0.0.1, which nPort takes.
int ListenOnLoopback(quint16& nPort)
{
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t nLength = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 8);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &nLength);
  nPort = ntohs(address.sin_port);
  return fd;
}

// A server that takes every connection and hangs up on it at once, counting them.
class CHangUpServer
{
public:
  CHangUpServer()
  {
    m_fd = ListenOnLoopback(m_nPort);
    m_thread = std::thread([this] {
      while (!m_bStop) {
        pollfd pfd = {m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, 50) > 0) {
          const int nClient = ::accept(m_fd, nullptr, nullptr);
          if (nClient >= 0) {
            ++m_nAccepted;
            ::close(nClient);
          }
        }
      }
    });
  }
  ~CHangUpServer()
  {
    m_bStop = true;
    m_thread.join();
    ::close(m_fd);
  }
  quint16 Port() const { return m_nPort; }
  int Accepted() const { return m_nAccepted; }

private:
  int m_fd = -1;
  quint16 m_nPort = 0;
  std::atomic<bool> m_bStop{false};
  std::atomic<int> m_nAccepted{0};
  std::thread m_thread;
};

// A Telnet server that answers the client's first bytes with a fixed reply, and then says nothing
// more on the connection, which it keeps open; the whole negotiation has its own test.
class CScriptedTelnetServer
{
public:
  explicit CScriptedTelnetServer(const QByteArray& reply)
  {
    m_fd = ListenOnLoopback(m_nPort);
    m_thread = std::thread([this, reply] {
      int nClient = -1;
      bool bAnswered = false;
      while (!m_bStop) {
        pollfd pfd = {nClient >= 0 ? nClient : m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0)
          continue;
        if (nClient < 0) {
          nClient = ::accept(m_fd, nullptr, nullptr);
          continue;
        }
        char buffer[256];
        if (::read(nClient, buffer, sizeof buffer) <= 0)
          break;
        if (!bAnswered)
          bAnswered = ::write(nClient, reply.constData(), size_t(reply.size())) == reply.size();
      }
      if (nClient >= 0)
        ::close(nClient);
    });
  }
  ~CScriptedTelnetServer()
  {
    m_bStop = true;
    m_thread.join();
    ::close(m_fd);
  }
  quint16 Port() const { return m_nPort; }

private:
  int m_fd = -1;
  quint16 m_nPort = 0;
  std::atomic<bool> m_bStop{false};
  std::thread m_thread;
};

QString Url(quint16 nPort)
{
  return QStringLiteral("socket://127.0.0.1:%1").arg(nPort);
}

} // namespace

class TestTcpLineTransport : public QObject
{
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void exchangeOverRawTcp();
  void openFails_data();
  void openFails();
  void droppedConnectionFailsRequestsThenRecovers();
  void reconnectsAtMostOnceASecond();
  void telnetServerThatHangsUpFailsOpen();
  void refusedSettingsReachTheReceiver();
  void waitReadableWakesOnData();

private:
  std::unique_ptr<CSimBus> m_pBus;
  std::unique_ptr<CSimTcpRelay> m_pRelay;
  std::unique_ptr<CIndicatorLine> m_pLine;
  std::unique_ptr<CCompletionRecorder> m_pRecorder;
  CRefusingLoopbackPort m_refusing;
};

void TestTcpLineTransport::init()
{
  m_pBus = std::make_unique<CSimBus>();
  QVERIFY(m_pBus->OpenPty());
  QVERIFY(m_pBus->AddIndicator(5));
  QVERIFY(m_pBus->AddIndicator(6));
  m_pRelay = std::make_unique<CSimTcpRelay>();
  QVERIFY(m_pRelay->Listen(0, m_pBus->SlavePath()));
  m_pLine = std::make_unique<CIndicatorLine>();
  m_pRecorder = std::make_unique<CCompletionRecorder>();
  m_pLine->SetNotifyWnd(m_pRecorder.get());
  m_pLine->SetReplyTimeout(50);
  m_pLine->SetEolDelay(20);
}

void TestTcpLineTransport::cleanup()
{
  m_pLine.reset();
  m_pRecorder.reset();
  m_pRelay.reset();
  m_pBus.reset();
}

void TestTcpLineTransport::exchangeOverRawTcp()
{
  QVERIFY(m_pBus->SetLoad(5, 12.5));
  QVERIFY(m_pLine->SetPortName(Url(m_pRelay->Port())));
  QVERIFY(m_pLine->OpenPort());
  CScale scale5;
  CScale scale6;
  QVERIFY(m_pLine->QueueStatusQuery(5, &scale5));
  m_pLine->QueueLimitsQuery(6, &scale6);
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 2, WAIT_MS);
  // The status reply is read raw, line end and all.
  QCOMPARE(m_pRecorder->Request(0).m_strReply, m_pBus->StatusString(5) + "\r\n");
  QCOMPARE(m_pRecorder->Request(1).m_strReply, m_pBus->LimitsString(6));
  QCOMPARE(scale5.m_bCommError, 0);
  QCOMPARE(scale6.m_bCommError, 0);
  // The bytes reached the bus exactly as the line framed them.
  const std::optional<CSimRequest> first = m_pBus->WaitForRequest(0, WAIT_MS);
  QVERIFY(first);
  QCOMPARE(first->m_raw, QByteArray("\x01"
                                    "05?S\r\n"));
}

void TestTcpLineTransport::openFails_data()
{
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("error");
  const quint16 nUnused = m_refusing.Port();
  QVERIFY(nUnused != 0);
  QTest::newRow("refused") << Url(nUnused)
                           << Url(nUnused) + ": " + QString::fromLocal8Bit(std::strerror(ECONNREFUSED));
  const QString strBad = QStringLiteral("socket://127.0.0.1");
  QTest::newRow("no port") << strBad << CPortUrl::Parse(strBad).GetError();
  QTest::newRow("a device name") << QStringLiteral("/dev/null")
                                 << QStringLiteral("/dev/null: ") +
                                        QString::fromLocal8Bit(std::strerror(EINVAL));
}

void TestTcpLineTransport::openFails()
{
  QFETCH(QString, name);
  QFETCH(QString, error);
  CTcpLineTransport transport;
  CPortSettings settings;
  settings.m_strDevice = name;
  QVERIFY(!transport.Open(settings));
  QVERIFY(!transport.IsOpen());
  QCOMPARE(transport.GetErrorText(), error);
  QCOMPARE(transport.BytesWaiting(), 0);
  QVERIFY(!transport.Write("x", 1));
  // The line reports the same failure as for a missing device, and stays off-line.
  QVERIFY(m_pLine->SetPortName(name));
  QVERIFY(!m_pLine->OpenPort());
  QVERIFY(!m_pLine->IsOnline());
}

void TestTcpLineTransport::droppedConnectionFailsRequestsThenRecovers()
{
  const quint16 nPort = m_pRelay->Port();
  QVERIFY(m_pLine->SetPortName(Url(nPort)));
  QVERIFY(m_pLine->OpenPort());
  CStatusPoller poller(*m_pLine, 5);
  QTRY_VERIFY_WITH_TIMEOUT(poller.Shows(0), WAIT_MS);
  // The server goes away: the requests still complete, unanswered.
  m_pRelay->Close();
  QTRY_VERIFY_WITH_TIMEOUT(poller.Shows(1), WAIT_MS);
  QVERIFY(m_pLine->IsOnline());
  // It comes back on the same port: the line finds it again by itself.
  QVERIFY(m_pRelay->Listen(nPort, m_pBus->SlavePath()));
  QTRY_VERIFY_WITH_TIMEOUT(poller.Shows(0), WAIT_MS);
  // Every request queued came back; none was lost or stuck on the way.
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), poller.Queued(), WAIT_MS);
  QCOMPARE(m_pLine->GetQueueCount(), 0);
  // The receiver heard of the loss and the return once each.
  QCOMPARE(m_pRecorder->NoticeKinds(), QList<int>({LINE_NOTICE_LOST, LINE_NOTICE_REOPENED}));
}

void TestTcpLineTransport::reconnectsAtMostOnceASecond()
{
  CHangUpServer server;
  CTcpLineTransport transport;
  CPortSettings settings;
  settings.m_strDevice = Url(server.Port());
  QVERIFY(transport.Open(settings));
  // The server hangs up at once; a caller that keeps asking must not make it connect in a loop.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 2500) {
    transport.BytesWaiting();
    transport.Write("x", 1);
    QTest::qWait(5);
  }
  QVERIFY(transport.HasFailed());
  // The first connection and one more for each whole second that passed.
  QVERIFY2(server.Accepted() >= 2 && server.Accepted() <= 3,
           qPrintable(QStringLiteral("%1 connections in %2 ms").arg(server.Accepted()).arg(timer.elapsed())));
}

void TestTcpLineTransport::telnetServerThatHangsUpFailsOpen()
{
  // As ser2net does when its device is held by another connection.
  CHangUpServer server;
  CRfc2217LineTransport transport;
  CPortSettings settings;
  settings.m_strDevice = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.Port());
  QVERIFY(!transport.Open(settings));
  QVERIFY(!transport.IsOpen());
  // The reason follows the port name; whether the kernel reports a reset or an end depends on timing.
  QVERIFY2(transport.GetErrorText().startsWith(settings.m_strDevice + ": ") &&
               transport.GetErrorText().size() > settings.m_strDevice.size() + 2,
           qPrintable(transport.GetErrorText()));
}

void TestTcpLineTransport::refusedSettingsReachTheReceiver()
{
  // IAC DONT COM-PORT-OPTION: the server keeps its own settings.
  CScriptedTelnetServer server(QByteArray("\xff\xfe\x2c"));
  const QString strPort = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.Port());
  QVERIFY(m_pLine->SetPortName(strPort));
  // The line still runs, on the server's settings; the receiver hears why they may be wrong.
  QVERIFY(m_pLine->OpenPort());
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->NoticeKinds(), QList<int>{LINE_NOTICE_REFUSED}, WAIT_MS);
  QCOMPARE(m_pRecorder->NoticeTexts(),
           QStringList{strPort + QStringLiteral(": the server keeps its own line settings")});
}

void TestTcpLineTransport::waitReadableWakesOnData()
{
  CTcpLineTransport transport;
  CPortSettings settings;
  settings.m_strDevice = Url(m_pRelay->Port());
  QVERIFY(transport.Open(settings));
  QVERIFY(transport.GetErrorText().isEmpty());
  QVERIFY(!transport.WaitReadable(20));
  const QByteArray request("\x01"
                           "05?I\r\n");
  QVERIFY(transport.Write(request.constData(), request.size()));
  QByteArray reply;
  while (!reply.endsWith('\n') && transport.WaitReadable(WAIT_MS)) {
    char buffer[256];
    const qint64 nRead = transport.Read(buffer, qMin<qint64>(transport.BytesWaiting(), sizeof buffer));
    QVERIFY(nRead > 0);
    reply.append(buffer, nRead);
  }
  QCOMPARE(reply, "\x02" + m_pBus->LimitsString(5) + "\r\n");
  // Once the server has gone the wait ends at once, not after its time.
  m_pRelay->Close();
  QElapsedTimer timer;
  timer.start();
  QVERIFY(!transport.WaitReadable(WAIT_MS));
  QVERIFY(timer.elapsed() < WAIT_MS);
  QVERIFY(transport.HasFailed());
}

QTEST_GUILESS_MAIN(TestTcpLineTransport)
#include "tst_tcplinetransport.moc"
