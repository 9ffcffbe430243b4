// wevo-cli with network port names: against rv3100-sim listening on TCP itself, and against
// ser2net in front of simulated indicators over RFC 2217.
#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"
#include "tests/support/RefusingLoopbackPort.h"
#include "tests/support/Ser2netServer.h"
#include "tests/support/SimBusStart.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

namespace {

constexpr int WAIT_MS = 15000;

// rv3100-sim as a process of its own, offering its line on a free loopback port.
class CSimProcess
{
public:
  bool Start(const QStringList& args)
  {
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral(WEVO_BIN_DIR "/rv3100-sim"), args);
    if (!m_process.waitForStarted(WAIT_MS))
      return false;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(WAIT_MS)) {
    }
    m_strFirstLine = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return !m_strFirstLine.isEmpty();
  }
  ~CSimProcess()
  {
    m_process.terminate();
    if (!m_process.waitForFinished(WAIT_MS))
      m_process.kill();
    m_process.waitForFinished();
  }
  QString FirstLine() const { return m_strFirstLine; }

private:
  QProcess m_process;
  QString m_strFirstLine;
};

QList<QJsonObject> EventsOf(const QByteArray& out, const QString& strKind, int nAddress)
{
  QList<QJsonObject> found;
  for (const QByteArray& line : out.split('\n')) {
    const QJsonObject event = QJsonDocument::fromJson(line).object();
    if (event.value("event").toString() == strKind && event.value("address").toInt() == nAddress)
      found.append(event);
  }
  return found;
}

} // namespace

class TestCliNetwork : public QObject
{
  Q_OBJECT

private slots:
  void detectAndSendOverTcpToTheSimulator();
  void runOverRfc2217();
  void newStoresTheUrl();
  void unreachablePortSaysWhy_data();
  void unreachablePortSaysWhy();

private:
  CRefusingLoopbackPort m_refusing;
};

void TestCliNetwork::detectAndSendOverTcpToTheSimulator()
{
  CSimProcess sim;
  QVERIFY(sim.Start({"--tcp", "0", "--scales", "5,12"}));
  const QString strUrl = sim.FirstLine();
  QVERIFY2(strUrl.startsWith(QLatin1String("socket://127.0.0.1:")), qPrintable(strUrl));

  const CCliResult detect =
      RunCli({"detect", "--port", strUrl, "--reply-timeout", "20", "--eol-delay", "20"});
  QVERIFY(detect.bFinished);
  QCOMPARE(detect.nExit, 0);
  QCOMPARE(detect.out, QByteArray("05\n12\nDevices detected: 2\n"));

  const CCliResult send = RunCli({"send", "--port", strUrl, "--address", "12", "?I"});
  QVERIFY(send.bFinished);
  QCOMPARE(send.nExit, 0);
  QVERIFY2(send.out.contains("000, 000.00, 000.00, 000.00,K"), send.out.constData());
}

void TestCliNetwork::runOverRfc2217()
{
  CSimBus bus;
  QVERIFY(CSimBusStart::Start(bus, 7, 12.5));
  CSer2netServer server;
  QVERIFY2(server.Start(bus.SlavePath()), qPrintable(server.Log()));

  QTemporaryDir dir;
  CRunSetup setup;
  setup.m_strPort = server.RfcUrl();
  // Far above what a busy machine delays an answer by, so that every poll is answered; it costs
  // nothing, as the one indicator always answers.
  setup.m_nReplyTimeout = 1000;
  setup.m_bOnline = true;
  setup.m_scales = {{7, QStringLiteral("Hopper"), 250}};
  setup.m_strLogPath = dir.filePath(QStringLiteral("weighing.log"));
  const QString strPath = dir.filePath(QStringLiteral("run.rv3"));
  QVERIFY(setup.Write(strPath));

  // The run lasts until the printout has come through and the panel shows the load, then ends by
  // SIGTERM as a service's does: how long that takes depends on the machine, not on the line.
  QProcess run;
  QByteArray out;
  connect(&run, &QProcess::readyReadStandardOutput, this, [&] { out += run.readAllStandardOutput(); });
  run.start(CliProgramPath(), {"run", strPath, "--events"});
  QVERIFY(run.waitForStarted(WAIT_MS));
  const auto shown = [&out] {
    const QList<QJsonObject> status = EventsOf(out, "status", 7);
    return !status.isEmpty() &&
           status.last().value("display").toString().remove(' ') == QLatin1String("12.50");
  };
  QTRY_VERIFY_WITH_TIMEOUT(!EventsOf(out, "reading", 7).isEmpty() && shown(), 60000);
  run.terminate();
  QVERIFY(run.waitForFinished(WAIT_MS));
  out += run.readAllStandardOutput();
  QCOMPARE(run.exitStatus(), QProcess::NormalExit);
  QCOMPARE(run.exitCode(), 0);
  const QByteArray err = run.readAllStandardError();
  QVERIFY2(err.isEmpty(), err.constData());
  const QList<QJsonObject> status = EventsOf(out, "status", 7);
  QCOMPARE(status.last().value("commError").toBool(true), false);
  QCOMPARE(status.last().value("display").toString().remove(' '), QStringLiteral("12.50"));
  // The printout came through the server to the measurement like over a cable.
  QCOMPARE(EventsOf(out, "reading", 7).size(), 1);
}

void TestCliNetwork::newStoresTheUrl()
{
  QTemporaryDir dir;
  const QString strPath = dir.filePath(QStringLiteral("net.rv3"));
  const QString strUrl = QStringLiteral("rfc2217://[::1]:4001");
  const CCliResult made = RunCli({"new", strPath, "--port", strUrl});
  QCOMPARE(made.nExit, 0);
  const CCliResult dump = RunCli({"dump", strPath});
  QCOMPARE(dump.nExit, 0);
  const QJsonObject setup = QJsonDocument::fromJson(dump.out).object();
  QCOMPARE(setup.value("line").toObject().value("port").toString(), strUrl);
}

void TestCliNetwork::unreachablePortSaysWhy_data()
{
  QTest::addColumn<QString>("port");
  QTest::addColumn<QString>("reason");
  QVERIFY(m_refusing.Port() != 0);
  QTest::newRow("refused") << QStringLiteral("socket://127.0.0.1:%1").arg(m_refusing.Port())
                           << QString::fromLocal8Bit(std::strerror(ECONNREFUSED));
  QTest::newRow("no port") << QStringLiteral("rfc2217://127.0.0.1")
                           << QStringLiteral("the port number is missing (host:port).");
}

void TestCliNetwork::unreachablePortSaysWhy()
{
  QFETCH(QString, port);
  QFETCH(QString, reason);
  const CCliResult result = RunCli({"detect", "--port", port});
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 1);
  // The line's message, then the port and why it could not be reached.
  QCOMPARE(QString::fromLocal8Bit(result.err),
           QStringLiteral("Error initalizing serial port!\n%1: %2\n").arg(port, reason));
}

QTEST_GUILESS_MAIN(TestCliNetwork)
#include "tst_clinetwork.moc"
