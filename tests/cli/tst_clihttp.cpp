#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"
#include "tests/support/HttpRun.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The guard lets this many requests through at once (CHttpControlGuard).
constexpr int HTTP_CONTROL_BURST_FOR_TEST = 10;
const QByteArray HTTP_TEST_TOKEN("f3a9c1e07b5d42e8a6c0d9b1e2f47a38");

// The messages of a Server-Sent Events stream read so far, as (event, data) pairs.
class CStreamReader
{
public:
  bool Open(quint16 nPort)
  {
    m_socket.connectToHost(QHostAddress::LocalHost, nPort);
    if (!m_socket.waitForConnected(10000))
      return false;
    m_socket.write("GET /api/v1/stream HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n");
    return true;
  }
  // Reads what has come; the last message named strEvent whose data satisfies accept, if any.
  QJsonObject Find(const QByteArray& event, const std::function<bool(const QJsonObject&)>& accept)
  {
    m_socket.waitForReadyRead(50);
    m_buffer += m_socket.readAll();
    QJsonObject found;
    for (const QByteArray& block : m_buffer.split('\n')) {
      if (block.startsWith("event: "))
        m_current = block.mid(7);
      else if (block.startsWith("data: ") && m_current == event) {
        const QJsonObject data = QJsonDocument::fromJson(block.mid(6)).object();
        if (accept(data))
          found = data;
      }
    }
    return found;
  }
  QByteArray Head() const { return m_buffer.left(m_buffer.indexOf("\r\n\r\n")); }

private:
  QTcpSocket m_socket;
  QByteArray m_buffer;
  QByteArray m_current;
};

// A raw connection that sends bytes and reports whether the server answered or closed.
QByteArray SendRaw(quint16 nPort, const QByteArray& request, bool* pClosed)
{
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, nPort);
  if (!socket.waitForConnected(10000))
    return {};
  socket.write(request);
  QByteArray answer;
  QDeadlineTimer deadline(15000);
  while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
    socket.waitForReadyRead(100);
    answer += socket.readAll();
    if (answer.contains("\r\n\r\n"))
      break;
  }
  answer += socket.readAll();
  *pClosed = socket.state() != QAbstractSocket::ConnectedState;
  return answer;
}

} // namespace

// `run --http`: the web view's API against simulated indicators, its live stream, the guarded
// control, and the bounds a client cannot pass.
class tst_CliHttp : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void cleanupTestCase();
  void api_data();
  void api();
  void requestBounds_data();
  void requestBounds();
  void streamDeliversStatusChange();
  void control_data();
  void control();
  void controlIsRateLimited();
  void readerThatNeverReadsIsDropped();
  void refusedOptions_data();
  void refusedOptions();
  void servesTls();
  void recordsFromTheDatabase();

private:
  QString Path(const QString& strName) const { return m_dir.filePath(strName); }
  QString WriteToken(const QByteArray& token, QFile::Permissions permissions);
  bool StartControlRun(bool bControl);
  // The commands sent to nAddress since request nFrom that are neither polls nor listening.
  QList<QByteArray> ControlCommands(int nAddress, size_t nFrom) const;
  // Waits until nAddress has been polled twice after request nFrom.
  bool WaitForTwoRounds(int nAddress, size_t nFrom) const;

  QTemporaryDir m_dir;
  QNetworkAccessManager m_manager;
  CSimBus m_bus;
  CHttpRun m_run;
  std::unique_ptr<CSimBus> m_pControlBus;
  std::unique_ptr<CHttpRun> m_pControlRun;
  bool m_bControlRun = false;
};

void tst_CliHttp::initTestCase()
{
  QVERIFY(m_dir.isValid());
  m_manager.setProxy(QNetworkProxy::NoProxy);
  QVERIFY(m_bus.OpenPty());
  QVERIFY(m_bus.AddIndicator(7));
  QVERIFY(m_bus.SetLoad(7, 12.5));
  QVERIFY(m_bus.SetLimits(7, 10.0, 15.0));
  QVERIFY(m_bus.QueuePrintout(7));

  // Address 3 is configured but nobody answers there.
  CRunSetup setup;
  setup.m_strPort = m_bus.SlavePath();
  setup.m_nReplyTimeout = 20;
  setup.m_scales = {{7, QStringLiteral("Hopper"), 100}, {3, QStringLiteral("Dock"), 100}};
  QVERIFY(setup.Write(Path(QStringLiteral("api.rv3"))));
  QVERIFY2(m_run.Start(Path(QStringLiteral("api.rv3")), {"-q"}), m_run.Err().constData());
  // Ready once the silent indicator has failed and the record has been seen.
  QTRY_VERIFY_WITH_TIMEOUT(Fetch(m_manager, m_run.Url("/api/v1/line")).Json().value("failing").toInt() == 1,
                           20000);
  QTRY_VERIFY_WITH_TIMEOUT(
      !Fetch(m_manager, m_run.Url("/api/v1/records")).Json().value("records").toArray().isEmpty(), 20000);
  QTRY_VERIFY_WITH_TIMEOUT(!Fetch(m_manager, m_run.Url("/api/v1/indicators/07"))
                                .Json()
                                .value("limits")
                                .toObject()
                                .value("underText")
                                .toString()
                                .isEmpty(),
                           20000);
}

void tst_CliHttp::cleanupTestCase()
{
  QCOMPARE(m_run.Stop(), 0);
}

void tst_CliHttp::api_data()
{
  QTest::addColumn<QString>("path");
  QTest::addColumn<QByteArray>("method");
  QTest::addColumn<int>("status");
  // A JSON pointer-like key path into the answer and the text expected there ("" to skip).
  QTest::addColumn<QStringList>("keys");
  QTest::addColumn<QString>("expected");

  QTest::newRow("line") << "/api/v1/line" << QByteArray("GET") << 200 << QStringList{"online"} << "true";
  QTest::newRow("line counts the failing")
      << "/api/v1/line" << QByteArray("GET") << 200 << QStringList{"failing"} << "1";
  QTest::newRow("line says control is off")
      << "/api/v1/line" << QByteArray("GET") << 200 << QStringList{"control"} << "false";
  QTest::newRow("indicators in address order")
      << "/api/v1/indicators" << QByteArray("GET") << 200 << QStringList{"indicators", "0", "id"} << "03";
  QTest::newRow("display text") << "/api/v1/indicators/07" << QByteArray("GET") << 200
                                << QStringList{"display"} << "12.50";
  QTest::newRow("lamp") << "/api/v1/indicators/07" << QByteArray("GET") << 200
                        << QStringList{"lamps", "accept"} << "true";
  QTest::newRow("limits as the panel shows them") << "/api/v1/indicators/07" << QByteArray("GET") << 200
                                                  << QStringList{"limits", "underText"} << "10.00 kg";
  QTest::newRow("answering") << "/api/v1/indicators/07" << QByteArray("GET") << 200 << QStringList{"state"}
                             << "ok";
  QTest::newRow("silent") << "/api/v1/indicators/03" << QByteArray("GET") << 200 << QStringList{"state"}
                          << "commError";
  QTest::newRow("silent since") << "/api/v1/indicators/03" << QByteArray("GET") << 200
                                << QStringList{"stateText"} << "communication error since";
  QTest::newRow("record") << "/api/v1/records?since=0" << QByteArray("GET") << 200
                          << QStringList{"records", "0", "scale"} << "Hopper";
  QTest::newRow("records after the last")
      << "/api/v1/records?since=1" << QByteArray("GET") << 200 << QStringList{"records"} << "[]";
  QTest::newRow("event of the silent one")
      << "/api/v1/events?since=0" << QByteArray("GET") << 200 << QStringList{"events", "0", "text"}
      << "03 Dock: communication error";
  QTest::newRow("since not a number")
      << "/api/v1/events?since=x" << QByteArray("GET") << 400 << QStringList{"error"} << "";
  QTest::newRow("free address") << "/api/v1/indicators/05" << QByteArray("GET") << 404 << QStringList{"error"}
                                << "No indicator is configured at 05.";
  QTest::newRow("one digit") << "/api/v1/indicators/7" << QByteArray("GET") << 404 << QStringList{} << "";
  QTest::newRow("unknown API path") << "/api/v1/scales" << QByteArray("GET") << 404 << QStringList{} << "";
  QTest::newRow("other version") << "/api/v2/line" << QByteArray("GET") << 404 << QStringList{} << "";
  QTest::newRow("no file from disk") << "/etc/passwd" << QByteArray("GET") << 404 << QStringList{} << "";
  QTest::newRow("no directory") << "/http/" << QByteArray("GET") << 404 << QStringList{} << "";
  QTest::newRow("read-only resource") << "/api/v1/line" << QByteArray("POST") << 405 << QStringList{} << "";
  QTest::newRow("delete") << "/api/v1/indicators/07" << QByteArray("DELETE") << 405 << QStringList{} << "";
}

void tst_CliHttp::api()
{
  QFETCH(QString, path);
  QFETCH(QByteArray, method);
  QFETCH(int, status);
  QFETCH(QStringList, keys);
  QFETCH(QString, expected);

  const CHttpAnswer answer = Fetch(m_manager, m_run.Url(path), method);
  QCOMPARE(answer.nStatus, status);
  QCOMPARE(answer.contentType, QByteArray("application/json"));
  QJsonValue value = QJsonDocument::fromJson(answer.body).object();
  QVERIFY2(value.isObject(), answer.body.constData());
  for (const QString& strKey : keys) {
    bool bIndex = false;
    const int nIndex = strKey.toInt(&bIndex);
    value = bIndex ? value.toArray().at(nIndex) : value.toObject().value(strKey);
    QVERIFY2(!value.isUndefined(), qPrintable(strKey + QLatin1Char(' ') + QString::fromUtf8(answer.body)));
  }
  if (expected.isEmpty())
    return;
  QString strActual = value.isString()
                          ? value.toString()
                          : QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
                                .chopped(1)
                                .mid(1);
  if (path.contains(QLatin1String("indicators/07")) && keys == QStringList{"display"})
    strActual.remove(QLatin1Char(' '));
  QVERIFY2(strActual.startsWith(expected),
           qPrintable(strActual + QLatin1Char(' ') + QString::fromUtf8(answer.body)));
}

void tst_CliHttp::requestBounds_data()
{
  QTest::addColumn<QByteArray>("request");
  QTest::addColumn<QByteArray>("answer"); // the start of the status line, or "" for a dropped connection

  QTest::newRow("page") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                        << QByteArray("HTTP/1.1 200");
  QTest::newRow("headers too large") << "GET /api/v1/line HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " +
                                            QByteArray(20000, 'a') + "\r\n\r\n"
                                     << QByteArray();
  QTest::newRow("body too large")
      << "POST /api/v1/indicators/07/limits HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
         "40000\r\n\r\n" +
             QByteArray(40000, '{')
      << QByteArray();
  QTest::newRow("not HTTP") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 16)
                            << QByteArray();
  QTest::newRow("loopback name") << QByteArray("GET /api/v1/line HTTP/1.1\r\nHost: localhost:8080\r\n\r\n")
                                 << QByteArray("HTTP/1.1 200");
  QTest::newRow("IPv6 loopback") << QByteArray("GET /api/v1/line HTTP/1.1\r\nHost: [::1]:8080\r\n\r\n")
                                 << QByteArray("HTTP/1.1 200");
  // A foreign name resolved to this machine: a page of that name must not read the API.
  QTest::newRow("foreign host") << QByteArray("GET /api/v1/line HTTP/1.1\r\nHost: plant.example:8080\r\n\r\n")
                                << QByteArray("HTTP/1.1 403");
  QTest::newRow("no host") << QByteArray("GET /api/v1/line HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.1 403");
  QTest::newRow("dot segments") << QByteArray(
                                       "GET /api/v1/../../../etc/passwd HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                                << QByteArray("HTTP/1.1 404");
}

void tst_CliHttp::requestBounds()
{
  QFETCH(QByteArray, request);
  QFETCH(QByteArray, answer);
  bool bClosed = false;
  const QByteArray received = SendRaw(m_run.Port(), request, &bClosed);
  if (answer.isEmpty()) {
    QVERIFY2(bClosed, received.constData());
    QVERIFY2(!received.contains("200 OK"), received.constData());
  } else {
    QVERIFY2(received.startsWith(answer), received.constData());
  }
  // The server still serves others afterwards.
  QCOMPARE(Fetch(m_manager, m_run.Url("/api/v1/line")).nStatus, 200);
}

void tst_CliHttp::streamDeliversStatusChange()
{
  CStreamReader stream;
  QVERIFY(stream.Open(m_run.Port()));
  // The snapshot first: the line and each indicator as they are.
  QTRY_VERIFY_WITH_TIMEOUT(!stream.Find("line", [](const QJsonObject&) { return true; }).isEmpty(), 10000);
  QVERIFY(stream.Head().contains("Content-Type: text/event-stream"));
  QTRY_VERIFY_WITH_TIMEOUT(!stream
                                .Find("indicator",
                                      [](const QJsonObject& o) {
                                        return o.value("address").toInt() == 7 &&
                                               o.value("display").toString().remove(' ') ==
                                                   QLatin1String("12.50");
                                      })
                                .isEmpty(),
                           10000);

  QVERIFY(m_bus.SetLoad(7, 13.75));
  QTRY_VERIFY_WITH_TIMEOUT(!stream
                                .Find("indicator",
                                      [](const QJsonObject& o) {
                                        return o.value("address").toInt() == 7 &&
                                               o.value("display").toString().remove(' ') ==
                                                   QLatin1String("13.75");
                                      })
                                .isEmpty(),
                           10000);
  // An indicator that stops answering turns to a communication error on the stream.
  CSimFaults silent;
  silent.m_bSilent = true;
  QVERIFY(m_bus.SetFaults(7, silent));
  QTRY_VERIFY_WITH_TIMEOUT(!stream
                                .Find("indicator",
                                      [](const QJsonObject& o) {
                                        return o.value("address").toInt() == 7 &&
                                               o.value("state").toString() == QLatin1String("commError");
                                      })
                                .isEmpty(),
                           10000);
  QTRY_VERIFY_WITH_TIMEOUT(!stream
                                .Find("event",
                                      [](const QJsonObject& o) {
                                        return o.value("text").toString() ==
                                               QLatin1String("07 Hopper: communication error");
                                      })
                                .isEmpty(),
                           10000);
  QVERIFY(m_bus.SetFaults(7, CSimFaults()));
  QTRY_VERIFY_WITH_TIMEOUT(Fetch(m_manager, m_run.Url("/api/v1/indicators/07")).Json().value("state") == "ok",
                           10000);
}

QString tst_CliHttp::WriteToken(const QByteArray& token, QFile::Permissions permissions)
{
  static int nFile = 0;
  const QString strPath = Path(QStringLiteral("token%1").arg(++nFile));
  QFile file(strPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(token + "\n") != token.size() + 1)
    return {};
  file.close();
  file.setPermissions(permissions);
  return strPath;
}

bool tst_CliHttp::StartControlRun(bool bControl)
{
  if (m_pControlRun && m_bControlRun == bControl)
    return true;
  m_pControlRun.reset();
  m_pControlBus = std::make_unique<CSimBus>();
  if (!m_pControlBus->OpenPty() || !m_pControlBus->AddIndicator(7))
    return false;
  CRunSetup setup;
  setup.m_strPort = m_pControlBus->SlavePath();
  setup.m_nReplyTimeout = 20;
  setup.m_scales = {{7, QStringLiteral("Hopper"), 100}};
  const QString strSetup = Path(QStringLiteral("control.rv3"));
  if (!setup.Write(strSetup))
    return false;
  // Without -q the events reach stderr as the journal gets them.
  QStringList extra;
  if (bControl)
    extra << "--http-control" << WriteToken(HTTP_TEST_TOKEN, QFile::ReadOwner | QFile::WriteOwner);
  m_pControlRun = std::make_unique<CHttpRun>();
  m_bControlRun = bControl;
  if (!m_pControlRun->Start(strSetup, extra))
    return false;
  // Control needs the line on-line and the indicator's limits read once.
  QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired()) {
    const QJsonObject indicator = Fetch(m_manager, m_pControlRun->Url("/api/v1/indicators/07")).Json();
    if (indicator.value("limits").toObject().value("over").toObject().value("valid").toBool())
      return true;
    QTest::qWait(50);
  }
  return false;
}

QList<QByteArray> tst_CliHttp::ControlCommands(int nAddress, size_t nFrom) const
{
  QList<QByteArray> commands;
  const std::vector<CSimRequest> requests = m_pControlBus->Requests();
  for (size_t i = nFrom; i < requests.size(); ++i) {
    const QByteArray& command = requests[i].m_command;
    if (requests[i].m_nAddress == nAddress && command != "Y" && command != "?S" && command != "?I")
      commands.append(command);
  }
  return commands;
}

bool tst_CliHttp::WaitForTwoRounds(int nAddress, size_t nFrom) const
{
  QDeadlineTimer deadline(20000);
  while (!deadline.hasExpired()) {
    int nRounds = 0;
    const std::vector<CSimRequest> requests = m_pControlBus->Requests();
    for (size_t i = nFrom; i < requests.size(); ++i)
      nRounds += requests[i].m_nAddress == nAddress && requests[i].m_command == "?I" ? 1 : 0;
    if (nRounds >= 2)
      return true;
    QTest::qWait(20);
  }
  return false;
}

void tst_CliHttp::control_data()
{
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<QByteArray>("authorization");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("sent"); // the command the indicator receives, "" for none

  const QByteArray bearer = "Bearer " + HTTP_TEST_TOKEN;
  const QString zero = QStringLiteral("/api/v1/indicators/07/keys/zero");
  const QString limits = QStringLiteral("/api/v1/indicators/07/limits");
  const QByteArray kg = R"({"under": 10.5, "over": 12.25, "tare": 0.5, "unit": "kg"})";
  QTest::newRow("without the option") << false << bearer << zero << QByteArray() << 403 << QByteArray();
  QTest::newRow("no token") << true << QByteArray() << zero << QByteArray() << 401 << QByteArray();
  QTest::newRow("wrong token") << true << QByteArray("Bearer f3a9c1e07b5d42e8a6c0d9b1e2f47a39") << zero
                               << QByteArray() << 401 << QByteArray();
  QTest::newRow("token as basic") << true << "Basic " + HTTP_TEST_TOKEN.toBase64() << zero << QByteArray()
                                  << 401 << QByteArray();
  QTest::newRow("token in the URL") << true << QByteArray() << zero + "?token=" + HTTP_TEST_TOKEN
                                    << QByteArray() << 401 << QByteArray();
  QTest::newRow("unknown key") << true << bearer << "/api/v1/indicators/07/keys/launch" << QByteArray() << 400
                               << QByteArray();
  QTest::newRow("free address") << true << bearer << "/api/v1/indicators/08/keys/zero" << QByteArray() << 404
                                << QByteArray();
  QTest::newRow("address 100") << true << bearer << "/api/v1/indicators/100/keys/zero" << QByteArray() << 404
                               << QByteArray();
  QTest::newRow("unknown unit") << true << bearer << limits
                                << QByteArray(R"({"under": 1, "over": 2, "unit": "stone"})") << 400
                                << QByteArray();
  QTest::newRow("limit too long") << true << bearer << limits
                                  << QByteArray(R"({"under": 1, "over": 123456789, "unit": "kg"})") << 400
                                  << QByteArray();
  QTest::newRow("limit not a number")
      << true << bearer << limits << QByteArray(R"({"under": "1", "over": 2, "unit": "kg"})") << 400
      << QByteArray();
  QTest::newRow("not JSON") << true << bearer << limits << QByteArray("under=1&over=2") << 400
                            << QByteArray();
  QTest::newRow("right token") << true << bearer << zero << QByteArray() << 202 << QByteArray("VB2");
  QTest::newRow("unit key") << true << bearer << "/api/v1/indicators/07/keys/unit" << QByteArray() << 202
                            << QByteArray("VB6");
  QTest::newRow("limits") << true << bearer << limits << kg << 202
                          << QByteArray("!I000,0010.50,0012.25,0000.50,K");
}

void tst_CliHttp::control()
{
  QFETCH(bool, enabled);
  QFETCH(QByteArray, authorization);
  QFETCH(QString, path);
  QFETCH(QByteArray, body);
  QFETCH(int, status);
  QFETCH(QByteArray, sent);

  QVERIFY(StartControlRun(enabled));
  const size_t nFrom = m_pControlBus->Requests().size();
  QList<std::pair<QByteArray, QByteArray>> headers;
  if (!authorization.isEmpty())
    headers.append(std::make_pair(QByteArray("Authorization"), authorization));
  if (!body.isEmpty())
    headers.append(std::make_pair(QByteArray("Content-Type"), QByteArray("application/json")));
  const CHttpAnswer answer = Fetch(m_manager, m_pControlRun->Url(path), "POST", body, headers);
  QCOMPARE(answer.nStatus, status);
  QCOMPARE(answer.contentType, QByteArray("application/json"));

  if (sent.isEmpty()) {
    QVERIFY(WaitForTwoRounds(7, nFrom));
    QCOMPARE(ControlCommands(7, nFrom), QList<QByteArray>{});
    return;
  }
  QTRY_VERIFY_WITH_TIMEOUT(!ControlCommands(7, nFrom).isEmpty(), 10000);
  QCOMPARE(ControlCommands(7, nFrom).first(), sent);
  // Written to the events with the client's address, and on stderr for the journal.
  QTRY_VERIFY_WITH_TIMEOUT(m_pControlRun->Err().contains("Web control from 127.0.0.1"), 10000);
  const QJsonArray events =
      Fetch(m_manager, m_pControlRun->Url("/api/v1/events")).Json().value("events").toArray();
  QVERIFY(!events.isEmpty());
  QVERIFY2(events.last().toObject().value("text").toString().startsWith("Web control from 127.0.0.1: "),
           qPrintable(events.last().toObject().value("text").toString()));
  QCOMPARE(events.last().toObject().value("kind").toString(), QStringLiteral("remoteControl"));
  QVERIFY(!m_pControlRun->Err().contains(HTTP_TEST_TOKEN));
}

void tst_CliHttp::controlIsRateLimited()
{
  QVERIFY(StartControlRun(true));
  QList<int> statuses;
  for (int i = 0; i < 2 * HTTP_CONTROL_BURST_FOR_TEST; ++i)
    statuses.append(Fetch(m_manager, m_pControlRun->Url("/api/v1/indicators/07/keys/zero"), "POST", {},
                          {{"Authorization", "Bearer wrong-token-wrong-token"}})
                        .nStatus);
  QVERIFY2(statuses.contains(429), qPrintable(QString::number(statuses.count(401))));
  // Once refused for rate, even the right token waits: guessing costs time whatever the guess.
  QCOMPARE(Fetch(m_manager, m_pControlRun->Url("/api/v1/indicators/07/keys/zero"), "POST", {},
                 {{"Authorization", "Bearer " + HTTP_TEST_TOKEN}})
               .nStatus,
           429);
}

void tst_CliHttp::readerThatNeverReadsIsDropped()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 20;
  for (int nAddress = 1; nAddress <= 4; ++nAddress) {
    QVERIFY(bus.AddIndicator(nAddress));
    // A load that keeps moving, so every status reply changes the display.
    QVERIFY(bus.RampLoad(nAddress, 900.0, 600000));
    setup.m_scales.append({nAddress, QStringLiteral("Ramp %1").arg(nAddress), 10});
  }
  QVERIFY(setup.Write(Path(QStringLiteral("ramp.rv3"))));
  CHttpRun run;
  QVERIFY(run.Start(Path(QStringLiteral("ramp.rv3")), {"-q", "--timing", "fast"}));

  // A client with a tiny receive window that asks for the stream and never reads it.
  const int nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  QVERIFY(nFd >= 0);
  const int nSmall = 2048;
  QCOMPARE(::setsockopt(nFd, SOL_SOCKET, SO_RCVBUF, &nSmall, sizeof(nSmall)), 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(run.Port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  QCOMPARE(::connect(nFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  const QByteArray request("GET /api/v1/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  QCOMPARE(::write(nFd, request.constData(), size_t(request.size())), ssize_t(request.size()));

  // A reader that does read keeps getting changes all along.
  CStreamReader reader;
  QVERIFY(reader.Open(run.Port()));
  QTRY_VERIFY_WITH_TIMEOUT(Fetch(m_manager, run.Url("/api/v1/line")).Json().value("streams").toInt() == 2,
                           10000);
  QTRY_VERIFY_WITH_TIMEOUT(
      Fetch(m_manager, run.Url("/api/v1/line")).Json().value("droppedStreams").toInt() == 1, 120000);
  QCOMPARE(Fetch(m_manager, run.Url("/api/v1/line")).Json().value("streams").toInt(), 1);
  const int nBefore = bus.RequestCount();
  QString strLast = reader.Find("indicator", [](const QJsonObject& o) { return o.value("address") == 1; })
                        .value("display")
                        .toString();
  QTRY_VERIFY_WITH_TIMEOUT(
      reader.Find("indicator", [](const QJsonObject& o) { return o.value("address") == 1; })
              .value("display")
              .toString() != strLast,
      10000);
  QVERIFY(bus.RequestCount() > nBefore);
  ::close(nFd);
  QCOMPARE(run.Stop(), 0);
}

void tst_CliHttp::refusedOptions_data()
{
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QByteArray>("message");

  QTest::newRow("token readable by others")
      << QStringList{"--http", "--http-control", "@token644"} << QByteArray("no one else may read");
  QTest::newRow("token too short") << QStringList{"--http", "--http-control", "@short"}
                                   << QByteArray("at least 16 characters");
  QTest::newRow("no token file") << QStringList{"--http", "--http-control", "/nonexistent/token"}
                                 << QByteArray("No such file or directory");
  QTest::newRow("control without http")
      << QStringList{"--http-control", "@token600"} << QByteArray("need --http");
  QTest::newRow("not an address") << QStringList{"--http=somewhere"}
                                  << QByteArray("Invalid value for --http");
  QTest::newRow("port too large") << QStringList{"--http", "127.0.0.1:70000"} << QByteArray("Invalid value");
  QTest::newRow("one TLS file") << QStringList{"--http", "--http-tls", "cert.pem"} << QByteArray("two files");
}

void tst_CliHttp::refusedOptions()
{
  QFETCH(QStringList, options);
  QFETCH(QByteArray, message);
  const QHash<QString, QString> files{
      {"@token644", WriteToken(HTTP_TEST_TOKEN,
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)},
      {"@token600", WriteToken(HTTP_TEST_TOKEN, QFile::ReadOwner | QFile::WriteOwner)},
      {"@short", WriteToken("abc123", QFile::ReadOwner | QFile::WriteOwner)},
  };
  for (QString& strOption : options)
    strOption = files.value(strOption, strOption);
  // The options are checked before the set-up is opened, so no line is needed.
  const CCliResult result = RunCli(QStringList{"run", Path(QStringLiteral("none.rv3"))} + options);
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 2);
  QVERIFY2(result.err.contains(message), result.err.constData());
}

void tst_CliHttp::servesTls()
{
  const QString strCert = Path(QStringLiteral("cert.pem"));
  const QString strKey = Path(QStringLiteral("key.pem"));
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", strKey, "-out", strCert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                 "subjectAltName=IP:127.0.0.1"});
  if (!openssl.waitForStarted())
    QSKIP("openssl is not installed");
  QVERIFY(openssl.waitForFinished(60000));
  QCOMPARE(openssl.exitCode(), 0);

  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(7));
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_scales = {{7, QStringLiteral("Hopper"), 200}};
  QVERIFY(setup.Write(Path(QStringLiteral("tls.rv3"))));
  CHttpRun run;
  QVERIFY2(run.Start(Path(QStringLiteral("tls.rv3")), {"-q", "--http-tls", strCert, strKey}),
           run.Err().constData());
  QCOMPARE(run.Url().scheme(), QStringLiteral("https"));

  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  const QList<QSslCertificate> ca = QSslCertificate::fromPath(strCert);
  QVERIFY(!ca.isEmpty());
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates(ca);
  QNetworkRequest request(run.Url("/api/v1/line"));
  request.setSslConfiguration(tls);
  QNetworkReply* pReply = manager.get(request);
  QEventLoop loop;
  connect(pReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(15000, &loop, &QEventLoop::quit);
  loop.exec();
  QCOMPARE(pReply->error(), QNetworkReply::NoError);
  QCOMPARE(QJsonDocument::fromJson(pReply->readAll()).object().value("version").toInt(), 1);
  delete pReply;
  // Plain HTTP on the TLS port gets no answer.
  bool bClosed = false;
  QVERIFY(!SendRaw(run.Port(), "GET /api/v1/line HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", &bClosed)
               .contains("200 OK"));
  QCOMPARE(run.Stop(), 0);
}

void tst_CliHttp::recordsFromTheDatabase()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(7));
  QVERIFY(bus.SetLoad(7, 21.5));
  QVERIFY(bus.QueuePrintout(7));
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 20;
  setup.m_scales = {{7, QStringLiteral("Hopper"), 250}};
  const QString strSetup = Path(QStringLiteral("records.rv3"));
  QVERIFY(setup.Write(strSetup));
  const QString strDatabase = Path(QStringLiteral("records.sqlite"));
  const CCliResult set = RunCli({"set", strSetup, "measurement", "quality", "--leader", "Records", "--set",
                                 "database=" + strDatabase, "--set", "lot=L-7"});
  QVERIFY2(set.nExit == 0, set.err.constData());

  CHttpRun run;
  QVERIFY2(run.Start(strSetup, {"-q"}), run.Err().constData());
  QJsonObject answer;
  QTRY_VERIFY_WITH_TIMEOUT(
      !(answer = Fetch(m_manager, run.Url("/api/v1/records")).Json()).value("records").toArray().isEmpty(),
      20000);
  QCOMPARE(answer.value("source").toString(), QStringLiteral("database"));
  QCOMPARE(answer.value("database").toString(), strDatabase);
  const QJsonObject record = answer.value("records").toArray().last().toObject();
  QCOMPARE(record.value("scale").toString(), QStringLiteral("Hopper"));
  QCOMPARE(record.value("lot").toString(), QStringLiteral("L-7"));
  QCOMPARE(record.value("gross").toObject().value("text").toString(), QStringLiteral("21.50 kg"));
  QVERIFY(!record.value("key").toString().isEmpty());
  // Asking from the last time on gives that row again, never one before it.
  const qint64 nNext = answer.value("next").toInteger();
  QCOMPARE(nNext, record.value("seq").toInteger());
  const QJsonArray again = Fetch(m_manager, run.Url(QStringLiteral("/api/v1/records?since=%1").arg(nNext)))
                               .Json()
                               .value("records")
                               .toArray();
  QCOMPARE(again.size(), 1);
  QCOMPARE(again.first().toObject().value("key"), record.value("key"));
  QCOMPARE(run.Stop(), 0);
}

QTEST_GUILESS_MAIN(tst_CliHttp)
#include "tst_clihttp.moc"
