// The RFC 2217 negotiation against a small Telnet server on the loopback address that answers as
// each case has it: late, not at all, with a refusal, or with other values than asked.
#include "core/line/Rfc2217LineTransport.h"

#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

constexpr int WAIT_MS = 10000;

constexpr quint8 IAC = 255;
constexpr quint8 DONT = 254;
constexpr quint8 DO = 253;
constexpr quint8 WONT = 252;
constexpr quint8 WILL = 251;
constexpr quint8 SB = 250;
constexpr quint8 SE = 240;
constexpr quint8 COM_PORT = 44;
constexpr quint8 SET_BAUDRATE = 1;
constexpr quint8 SET_CONTROL = 5;
constexpr quint8 PURGE_DATA = 12;

QByteArray Bytes(std::initializer_list<int> bytes)
{
  QByteArray result;
  for (int nByte : bytes)
    result += char(nByte);
  return result;
}

// A COM-PORT-OPTION command as the server received it, and whether it had agreed by then.
struct CReceivedCommand
{
  quint8 m_nCommand = 0;
  QByteArray m_value;
  bool m_bAfterAgreement = false;
};

// How the server answers.
struct CServerScript
{
  quint8 m_nDecision = DO;    // its answer to the offer: DO, DONT or WONT
  int m_nDelayMs = 0;         // after the offer came
  bool m_bOnData = false;     // it answers the offer only once line data came
  QByteArray m_silent;        // the commands it leaves unanswered
  quint32 m_nBaudInForce = 0; // the speed it answers with instead of the one asked; 0 for that one
};

// The server, with its own thread and event loop, since the transport blocks its caller's thread.
class CScriptedServer : public QThread
{
public:
  explicit CScriptedServer(const CServerScript& script) : m_script(script)
  {
    start();
    m_ready.acquire();
  }
  ~CScriptedServer() override
  {
    quit();
    wait();
  }

  quint16 Port() const { return m_nPort; }
  std::vector<CReceivedCommand> Commands() const
  {
    QMutexLocker lock(&m_mutex);
    return m_commands;
  }
  QByteArray Data() const
  {
    QMutexLocker lock(&m_mutex);
    return m_data;
  }

protected:
  void run() override
  {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    m_nPort = server.serverPort();
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
      QTcpSocket* pClient = server.nextPendingConnection();
      QObject::connect(pClient, &QTcpSocket::readyRead, pClient, [this, pClient] { Take(pClient); });
    });
    m_ready.release();
    exec();
  }

private:
  static QByteArray Escaped(const QByteArray& value)
  {
    QByteArray wire;
    for (const char c : value) {
      wire += c;
      if (quint8(c) == IAC)
        wire += c;
    }
    return wire;
  }

  // Reads the client's stream, keeping a command that is not complete yet for the next bytes.
  void Take(QTcpSocket* pClient)
  {
    m_buffer += pClient->readAll();
    while (!m_buffer.isEmpty()) {
      if (quint8(m_buffer.at(0)) != IAC) {
        OnData(pClient, m_buffer.left(1));
        m_buffer.remove(0, 1);
        continue;
      }
      if (m_buffer.size() < 2)
        return;
      const auto nVerb = quint8(m_buffer.at(1));
      if (nVerb == IAC) {
        OnData(pClient, m_buffer.left(1));
        m_buffer.remove(0, 2);
      } else if (nVerb >= WILL) {
        if (m_buffer.size() < 3)
          return;
        OnOption(pClient, nVerb, quint8(m_buffer.at(2)));
        m_buffer.remove(0, 3);
      } else if (nVerb == SB) {
        QByteArray sub;
        qsizetype i = 2;
        for (; i + 1 < m_buffer.size(); ++i) {
          if (quint8(m_buffer.at(i)) == IAC && quint8(m_buffer.at(i + 1)) == SE)
            break;
          if (quint8(m_buffer.at(i)) == IAC)
            ++i;
          sub += m_buffer.at(i);
        }
        if (i + 1 >= m_buffer.size())
          return;
        OnSubnegotiation(pClient, sub);
        m_buffer.remove(0, i + 2);
      } else {
        m_buffer.remove(0, 2);
      }
    }
  }

  void OnOption(QTcpSocket* pClient, quint8 nVerb, quint8 nOption)
  {
    if (nVerb != WILL || nOption != COM_PORT || m_bOffered)
      return;
    m_bOffered = true;
    if (!m_script.m_bOnData)
      QTimer::singleShot(m_script.m_nDelayMs, pClient, [this, pClient] { Decide(pClient); });
  }

  void OnData(QTcpSocket* pClient, const QByteArray& data)
  {
    {
      QMutexLocker lock(&m_mutex);
      m_data += data;
    }
    if (m_script.m_bOnData && m_bOffered && !m_bDecided)
      Decide(pClient);
  }

  void Decide(QTcpSocket* pClient)
  {
    m_bDecided = true;
    {
      QMutexLocker lock(&m_mutex);
      m_bAgreed = m_script.m_nDecision == DO;
    }
    pClient->write(Bytes({IAC, m_script.m_nDecision, COM_PORT}));
  }

  void OnSubnegotiation(QTcpSocket* pClient, const QByteArray& sub)
  {
    if (sub.size() < 2 || quint8(sub.at(0)) != COM_PORT)
      return;
    const auto nCommand = quint8(sub.at(1));
    {
      QMutexLocker lock(&m_mutex);
      m_commands.push_back(CReceivedCommand{nCommand, sub.mid(2), m_bAgreed});
    }
    if (m_script.m_silent.contains(char(nCommand)))
      return;
    QByteArray answer = sub.mid(2);
    if (nCommand == SET_BAUDRATE && m_script.m_nBaudInForce != 0) {
      answer.clear();
      for (int nShift = 24; nShift >= 0; nShift -= 8)
        answer += char((m_script.m_nBaudInForce >> nShift) & 0xFF);
    }
    pClient->write(Bytes({IAC, SB, COM_PORT, nCommand + 100}) + Escaped(answer) + Bytes({IAC, SE}));
  }

  const CServerScript m_script;
  QSemaphore m_ready;
  quint16 m_nPort = 0;
  // The server thread's own state.
  QByteArray m_buffer;
  bool m_bOffered = false;
  bool m_bDecided = false;
  // Shared with the test's thread.
  mutable QMutex m_mutex;
  bool m_bAgreed = false;
  std::vector<CReceivedCommand> m_commands;
  QByteArray m_data;
};

} // namespace

Q_DECLARE_METATYPE(CServerScript)

class TestRfc2217Negotiation : public QObject
{
  Q_OBJECT

private slots:
  void settingsFollowTheServer_data();
  void settingsFollowTheServer();
};

void TestRfc2217Negotiation::settingsFollowTheServer_data()
{
  QTest::addColumn<CServerScript>("script");
  QTest::addColumn<bool>("late"); // the server agrees only after Open has given up waiting
  QTest::addColumn<bool>("sent"); // the settings go to the server
  QTest::addColumn<bool>("confirmed");
  QTest::addColumn<QString>("text"); // after the port name

  CServerScript script;
  QTest::newRow("agrees at once") << script << false << true << true << QString();
  script.m_nDelayMs = 1500;
  QTest::newRow("agrees after 1.5 s") << script << false << true << true << QString();
  script.m_nDelayMs = 2500;
  QTest::newRow("agrees after the connect limit") << script << true << true << true << QString();
  script.m_nDelayMs = 0;
  script.m_bOnData = true;
  QTest::newRow("agrees once data came") << script << true << true << true << QString();
  script.m_bOnData = false;
  script.m_nDecision = WONT;
  QTest::newRow("refuses with WONT") << script << false << false << false
                                     << QStringLiteral("the server keeps its own line settings");
  script.m_nDecision = DONT;
  QTest::newRow("refuses with DONT") << script << false << false << false
                                     << QStringLiteral("the server keeps its own line settings");
  script.m_nDecision = DO;
  script.m_silent = Bytes({3});
  QTest::newRow("leaves parity unanswered")
      << script << false << true << false << QStringLiteral("the server did not confirm parity");
  script.m_silent.clear();
  script.m_nBaudInForce = 9600;
  QTest::newRow("answers another baud rate")
      << script << false << true << false << QStringLiteral("the server keeps its own baud rate");
  script.m_silent = Bytes({3, 4});
  QTest::newRow("other baud rate, parity and stop bits unanswered")
      << script << false << true << false
      << QStringLiteral("the server keeps its own baud rate and did not confirm parity and stop bits");
  script.m_nBaudInForce = 0;
  script.m_silent = Bytes({1, 2, 5});
  QTest::newRow("three settings unanswered")
      << script << false << true << false
      << QStringLiteral("the server did not confirm baud rate, data bits and flow control");
}

void TestRfc2217Negotiation::settingsFollowTheServer()
{
  QFETCH(CServerScript, script);
  QFETCH(bool, late);
  QFETCH(bool, sent);
  QFETCH(bool, confirmed);
  QFETCH(QString, text);
  CScriptedServer server(script);
  CRfc2217LineTransport transport;
  CPortSettings settings;
  settings.m_strDevice = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.Port());
  settings.m_nBaudRate = 19200;
  settings.m_nDataBits = 7;
  settings.m_nParity = 2;
  settings.m_nStopBits = 0;
  const QString strPrefix = settings.m_strDevice + QStringLiteral(": ");
  QVERIFY(transport.Open(settings));
  const QByteArray request("\x01"
                           "05?S\r\n");
  if (late) {
    // Nothing was decided while Open waited: the server's own settings apply, and it refused nothing.
    QVERIFY(!transport.AreSettingsConfirmed());
    QCOMPARE(transport.GetSettingsText(),
             strPrefix +
                 QStringLiteral(
                     "the server did not answer the offer to set the line; its own line settings apply"));
    QVERIFY(transport.Write(request.constData(), request.size()));
    // The agreement is read as the line is looked at; the settings follow it at once.
    const auto lookAtLine = [&transport] {
      transport.BytesWaiting();
      return transport.AreSettingsConfirmed();
    };
    QTRY_VERIFY_WITH_TIMEOUT(lookAtLine(), WAIT_MS);
  }
  // Open came back with the outcome; for a late server, the look at the line that read its yes.
  QCOMPARE(transport.AreSettingsConfirmed(), confirmed);
  QCOMPARE(transport.GetSettingsText(), text.isEmpty() ? text : strPrefix + text);
  // The user is told each outcome that leaves settings in doubt, once: a late server's silence
  // while Open waited, and what the settings came to.
  QStringList told;
  for (const CLineTransport::CNotice& notice : transport.TakeNotices()) {
    QCOMPARE(notice.m_nKind, int(LINE_NOTICE_REFUSED));
    told << notice.m_strText;
  }
  QStringList toldExpected;
  if (late)
    toldExpected << strPrefix +
                        QStringLiteral("the server did not answer the offer to set the line; its own line "
                                       "settings apply");
  if (!text.isEmpty())
    toldExpected << strPrefix + text;
  QCOMPARE(told, toldExpected);
  // Line data that follows reaches the server, and whatever the transport sent came before it.
  QVERIFY(transport.Write(request.constData(), request.size()));
  QTRY_VERIFY_WITH_TIMEOUT(server.Data().endsWith(request), WAIT_MS);
  QVERIFY(!transport.HasFailed());

  std::vector<CReceivedCommand> expected;
  if (sent) {
    // 19200 baud in network order, 7 data bits, even parity, one stop bit, no flow control.
    expected = {{SET_BAUDRATE, Bytes({0, 0, 0x4B, 0}), true},
                {2, Bytes({7}), true},
                {3, Bytes({3}), true},
                {4, Bytes({1}), true},
                {SET_CONTROL, Bytes({1}), true}};
    // Purging at the start of the session drops stale bytes; later the server holds the line's own.
    if (!late)
      expected.push_back({PURGE_DATA, Bytes({3}), true});
  }
  const std::vector<CReceivedCommand> commands = server.Commands();
  QCOMPARE(commands.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    QCOMPARE(commands[i].m_nCommand, expected[i].m_nCommand);
    QCOMPARE(commands[i].m_value, expected[i].m_value);
    QVERIFY2(commands[i].m_bAfterAgreement, "a command went out before the server agreed");
  }
}

QTEST_GUILESS_MAIN(TestRfc2217Negotiation)
#include "tst_rfc2217negotiation.moc"
