// The RFC 2217 negotiation against a small Telnet server on the loopback address that answers as
// each case has it: late, not at all, with a refusal, or with other values than asked.
#include "core/line/Rfc2217LineTransport.h"
#include "tests/support/ScriptedRfc2217Server.h"

#include <QTest>

namespace {

using namespace Rfc2217Wire;
using CServerScript = CScriptedRfc2217Server::CScript;

constexpr int WAIT_MS = 10000;

const QString OWN_SETTINGS = QStringLiteral("the server keeps its own line settings");
const QString NO_ANSWER =
    QStringLiteral("the server did not answer the offer to set the line; its own line settings apply");
const QString AGREED_LATE = QStringLiteral("the server agreed late; the line settings are in force");
const QString NOW_AGREES = QStringLiteral("the server now agrees; the line settings are in force");

// A notice as the cases list it: its kind, and its text without the port name when it has one.
QString Told(const CLineTransport::CNotice& notice, const QString& strPrefix)
{
  const QString strText =
      notice.m_strText.startsWith(strPrefix) ? notice.m_strText.mid(strPrefix.size()) : notice.m_strText;
  switch (notice.m_nKind) {
  case LINE_NOTICE_LOST:
    return QStringLiteral("lost");
  case LINE_NOTICE_REOPENED:
    return QStringLiteral("reopened");
  case LINE_NOTICE_REFUSED:
    return QStringLiteral("refused: ") + strText;
  case LINE_NOTICE_CONFIRMED:
    return QStringLiteral("confirmed: ") + strText;
  default:
    return QStringLiteral("kind %1: %2").arg(notice.m_nKind).arg(strText);
  }
}

// The line's settings as the cases ask for them from the server at strUrl.
CPortSettings LineSettings(const QString& strUrl)
{
  CPortSettings settings;
  settings.m_strDevice = strUrl;
  settings.m_nBaudRate = 19200;
  settings.m_nDataBits = 7;
  settings.m_nParity = 2;
  settings.m_nStopBits = 0;
  return settings;
}

} // namespace

Q_DECLARE_METATYPE(CServerScript)

class TestRfc2217Negotiation : public QObject
{
  Q_OBJECT

private slots:
  void settingsFollowTheServer_data();
  void settingsFollowTheServer();
  void noticesOverReconnects_data();
  void noticesOverReconnects();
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
  CScriptedRfc2217Server server({script});
  CRfc2217LineTransport transport;
  const CPortSettings settings = LineSettings(server.Url());
  const QString strPrefix = settings.m_strDevice + QStringLiteral(": ");
  QVERIFY(transport.Open(settings));
  const QByteArray request("\x01"
                           "05?S\r\n");
  if (late) {
    // Nothing was decided while Open waited: the server's own settings apply, and it refused nothing.
    QVERIFY(!transport.AreSettingsConfirmed());
    QCOMPARE(transport.GetSettingsText(), strPrefix + NO_ANSWER);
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
  // while Open waited, and what the settings came to; once in force after that, that they are.
  QStringList told;
  for (const CLineTransport::CNotice& notice : transport.TakeNotices())
    told << Told(notice, strPrefix);
  QStringList toldExpected;
  if (late)
    toldExpected << QStringLiteral("refused: ") + NO_ANSWER;
  if (!text.isEmpty())
    toldExpected << QStringLiteral("refused: ") + text;
  else if (late)
    toldExpected << QStringLiteral("confirmed: ") + AGREED_LATE;
  QCOMPARE(told, toldExpected);
  // Line data that follows reaches the server, and whatever the transport sent came before it.
  QVERIFY(transport.Write(request.constData(), request.size()));
  QTRY_VERIFY_WITH_TIMEOUT(server.Data().endsWith(request), WAIT_MS);
  QVERIFY(!transport.HasFailed());

  std::vector<CScriptedRfc2217Server::CCommand> expected;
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
  const std::vector<CScriptedRfc2217Server::CCommand> commands = server.Commands();
  QCOMPARE(commands.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    QCOMPARE(commands[i].m_nCommand, expected[i].m_nCommand);
    QCOMPARE(commands[i].m_value, expected[i].m_value);
    QVERIFY2(commands[i].m_bAfterAgreement, "a command went out before the server agreed");
  }
}

void TestRfc2217Negotiation::noticesOverReconnects_data()
{
  // One script per connection: the first, then one after each time the server drops it.
  QTest::addColumn<QList<CServerScript>>("scripts");
  QTest::addColumn<QStringList>("told");
  // Once the port is opened anew, the server answering after the last script.
  QTest::addColumn<QStringList>("toldOnOpen");

  const CServerScript agrees;
  CServerScript refuses;
  refuses.m_nDecision = WONT;
  CServerScript late;
  late.m_nDelayMs = 2500;
  CServerScript ownBaud;
  ownBaud.m_nBaudInForce = 9600;
  const QString strRefused = QStringLiteral("refused: ") + OWN_SETTINGS;
  const QString strNoAnswer = QStringLiteral("refused: ") + NO_ANSWER;
  const QString strAgreedLate = QStringLiteral("confirmed: ") + AGREED_LATE;
  const QString strNowAgrees = QStringLiteral("confirmed: ") + NOW_AGREES;

  QTest::newRow("refuses at every connection")
      << QList<CServerScript>{refuses, refuses, refuses, refuses}
      << QStringList{strRefused, "lost", "reopened", "lost", "reopened", "lost", "reopened"}
      << QStringList{strRefused};
  QTest::newRow("refuses, then agrees")
      << QList<CServerScript>{refuses, agrees} << QStringList{strRefused, "lost", strNowAgrees, "reopened"}
      << QStringList{};
  QTest::newRow("agrees, refuses, agrees")
      << QList<CServerScript>{agrees, refuses, agrees}
      << QStringList{"lost", strRefused, "reopened", "lost", strNowAgrees, "reopened"} << QStringList{};
  QTest::newRow("refuses, then keeps its own baud rate")
      << QList<CServerScript>{refuses, ownBaud, ownBaud}
      << QStringList{strRefused, "lost", "refused: the server keeps its own baud rate",
                     "reopened", "lost", "reopened"}
      << QStringList{"refused: the server keeps its own baud rate"};
  // The line runs on the server's own settings between its silence and its yes, each time.
  QTest::newRow("agrees late at every connection")
      << QList<CServerScript>{late, late}
      << QStringList{strNoAnswer, strAgreedLate, "lost", strNoAnswer, "reopened", strAgreedLate}
      << QStringList{strNoAnswer, strAgreedLate};
  QTest::newRow("agrees late, then at once")
      << QList<CServerScript>{late, agrees} << QStringList{strNoAnswer, strAgreedLate, "lost", "reopened"}
      << QStringList{};
}

void TestRfc2217Negotiation::noticesOverReconnects()
{
  QFETCH(QList<CServerScript>, scripts);
  QFETCH(QStringList, told);
  QFETCH(QStringList, toldOnOpen);
  CScriptedRfc2217Server server(std::vector<CServerScript>(scripts.begin(), scripts.end()));
  CRfc2217LineTransport transport;
  const CPortSettings settings = LineSettings(server.Url());
  const QString strPrefix = settings.m_strDevice + QStringLiteral(": ");
  QStringList seen;
  // Looks at the line as a worker does, until nConnections were made, nReopened of them after a
  // loss, and, from a server that agrees late, the settings came.
  const auto settled = [&](int nConnections, qsizetype nReopened, const CServerScript& script) {
    transport.BytesWaiting();
    for (const CLineTransport::CNotice& notice : transport.TakeNotices())
      seen << Told(notice, strPrefix);
    return server.Connections() == nConnections && seen.count(QStringLiteral("reopened")) == nReopened &&
           (script.m_nDelayMs < TCP_CONNECT_TIMEOUT_MS || transport.AreSettingsConfirmed());
  };
  QVERIFY(transport.Open(settings));
  for (qsizetype i = 0; i < scripts.size(); ++i) {
    if (i > 0)
      server.DropClient();
    QTRY_VERIFY_WITH_TIMEOUT(settled(int(i + 1), i, scripts.at(i)), WAIT_MS);
  }
  QCOMPARE(seen, told);

  seen.clear();
  QVERIFY(transport.Open(settings));
  QTRY_VERIFY_WITH_TIMEOUT(settled(int(scripts.size() + 1), 0, scripts.last()), WAIT_MS);
  QCOMPARE(seen, toldOnOpen);
}

QTEST_GUILESS_MAIN(TestRfc2217Negotiation)
#include "tst_rfc2217negotiation.moc"
