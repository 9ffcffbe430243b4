/*
 * Drives a document over simulated lines and checks how it records what happens there. The fixture
 * goes on-line through a faked Settings sheet, polling then runs by itself, and the tests inject
 * silence, delays, hang-ups or dropped connections. They wait in QTRY macros, which keep the event
 * loop running, and then compare the health rows, the line text and the event log, and for some
 * line troubles also the terminal and the LineReport signal. Simulators are created before the
 * fixture, so that they outlive the document using them. The detection test stays off-line and
 * lets a scan fill the document's scale table instead.
 */
#include "core/doc/ScaleTable.h"
#include "core/health/EventLog.h"
#include "core/health/LineHealth.h"
#include "core/line/IndicatorLine.h"
#include "core/line/ScaleDetection.h"
#include "core/line/SerialPort.h"
#include "sim/SimBus.h"
#include "tests/support/DocFakes.h"
#include "tests/support/ReplacedPty.h"
#include "tests/support/ScriptedRfc2217Server.h"

#include <QtTest>

namespace {

// An upper limit only: the waits end as soon as their condition holds.
constexpr int WAIT_MS = 15000;

// A document polling simulated indicators, made through File New and the Settings sheet.
struct CHealthFixture
{
  // pLine: the document's line, made by the test; by default one as the program makes it.
  explicit CHealthFixture(std::unique_ptr<CIndicatorLine> pLine = std::make_unique<CIndicatorLine>())
      : doc(QStringList{}, std::move(pLine))
  {
    doc.SetScaleViewFactory(&factory);
    doc.SetPrompt(&prompt);
    doc.SetDialogs(&dialogs);
    doc.SetTerminalView(&terminal);
    // No test here polls by hand; the requests that feed the health table come from the views this
    // factory makes.
    factory.m_bPolls = true;
  }
  bool GoOnline(const QString& strPort, const QList<int>& addresses)
  {
    // Called while OnNewDocument runs. Port and addresses are captured by value because the
    // function stays in the fake after GoOnline has returned. The scales are configured here,
    // before the document goes on-line, so that they are there when polling starts.
    dialogs.m_fnSheet = [this, strPort, addresses](int, CSerialPageValues& values) {
      values.m_strPortName = strPort;
      values.m_bGoOnline = true;
      for (int nAddress : addresses) {
        CScale* pScale = doc.GetScale(nAddress);
        pScale->m_nFlags = SCALE_CONFIGURED;
        pScale->m_strName = QStringLiteral("Scale %1").arg(nAddress);
        pScale->m_nRefreshMs = 100;
      }
      return true;
    };
    // Both are checked because OnNewDocument also succeeds when the port is refused and the
    // document stays off-line, as refusedPort() shows.
    return doc.OnNewDocument() && doc.GetLine().IsOnline();
  }
  // The address must have a row in the health table: the pointer is not checked.
  int State(int nAddress) { return doc.GetHealth().GetRow(nAddress)->m_nState; }
  // The texts of the logged events for one address, oldest first. Address 0 selects those that
  // belong to no indicator: settings, line and detection events.
  QStringList EventTexts(int nAddress)
  {
    QStringList texts;
    for (const CEventEntry& entry : doc.GetEvents().GetSince(0)) {
      if (entry.m_nAddress == nAddress)
        texts << entry.m_strText;
    }
    return texts;
  }
  // Selects the same entries in the same order as EventTexts, so the two lists match index by
  // index.
  QList<int> EventKinds(int nAddress)
  {
    QList<int> kinds;
    for (const CEventEntry& entry : doc.GetEvents().GetSince(0)) {
      if (entry.m_nAddress == nAddress)
        kinds << entry.m_nKind;
    }
    return kinds;
  }

  // The document is given pointers to these fakes. Members are destroyed in reverse order, so it
  // has to stay declared last to go before them.
  CFakeViewFactory factory;
  CRecordingPrompt prompt;
  CFakeDialogs dialogs;
  CRecordingTerminal terminal;
  CWevoDoc doc;
};

} // namespace

// Lets a script be a column of test data. The macro has to stand at global scope, outside the
// unnamed namespace above.
Q_DECLARE_METATYPE(CScriptedRfc2217Server::CScript)

// The document feeds its health table and event log from what its line does.
class tst_DocHealth : public QObject
{
  Q_OBJECT

private slots:
  void silentIndicator();
  void lateIndicator();
  void recordsCounted();
  void refusedPort();
  void lostLine_data();
  void lostLine();
  void serverSettingsTold_data();
  void serverSettingsTold();
  void detectionResult_data();
  void detectionResult();
};

void tst_DocHealth::silentIndicator()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  for (int nAddress : {1, 2, 3})
    QVERIFY(bus.AddIndicator(nAddress));
  CHealthFixture f;
  QVERIFY(f.GoOnline(bus.SlavePath(), {1, 2, 3}));
  const CLineHealth& health = f.doc.GetHealth();
  QCOMPARE(health.GetAddresses(), (QList<int>{1, 2, 3}));
  // The sheet changes only the port name and the on-line choice, so the document's default speed
  // and format appear in the texts.
  const QString strPort = bus.SlavePath() + QStringLiteral(" 9600 8N1");
  QCOMPARE(health.GetLineText(), strPort + QStringLiteral(" on-line"));
  QCOMPARE(f.EventTexts(0), QStringList{"Settings applied: " + strPort + " on-line"});
  // Indicator 2 has to answer once before it is silenced; otherwise there would be no last good
  // time to compare with the start of the error.
  QTRY_VERIFY_WITH_TIMEOUT(health.GetRow(2)->m_lastGood.isValid(), WAIT_MS);

  CSimFaults silent;
  silent.m_bSilent = true;
  QVERIFY(bus.SetFaults(2, silent));
  QTRY_COMPARE_WITH_TIMEOUT(f.State(2), int(HEALTH_COMM_ERROR), WAIT_MS);
  // Polling goes on and the failures add up, but the log gets one entry, for the change of state.
  QCOMPARE(f.EventTexts(2), QStringList{"02 Scale 2: communication error"});
  QCOMPARE(health.GetFailingCount(), 1);
  QCOMPARE(health.GetLineText(), strPort + QStringLiteral(" on-line, 1 of 3 not answering"));
  const CIndicatorHealth* pRow = health.GetRow(2);
  QVERIFY(pRow->m_nFailures > 0);
  QVERIFY(pRow->m_since >= pRow->m_lastGood);
  QCOMPARE(f.State(1), int(HEALTH_OK));
  QCOMPARE(f.State(3), int(HEALTH_OK));

  // Default faults end the silence. The log keeps the error and adds the recovery after it.
  QVERIFY(bus.SetFaults(2, CSimFaults()));
  QTRY_COMPARE_WITH_TIMEOUT(f.State(2), int(HEALTH_OK), WAIT_MS);
  QCOMPARE(f.EventTexts(2), (QStringList{"02 Scale 2: communication error", "02 Scale 2: answering again"}));
  QCOMPARE(health.GetFailingCount(), 0);

  // Closing takes the rows off-line.
  f.doc.OnCloseDocument();
  // Checked without waiting: the rows have to be off-line by the time OnCloseDocument returns.
  QCOMPARE(f.State(1), int(HEALTH_OFFLINE));
  QCOMPARE(health.GetLineText(), strPort + QStringLiteral(" off-line"));
}

void tst_DocHealth::lateIndicator()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(4));
  CSimFaults late;
  late.m_nLateMs = 150;
  QVERIFY(bus.SetFaults(4, late));
  CHealthFixture f;
  QVERIFY(f.GoOnline(bus.SlavePath(), {4}));
  QTRY_COMPARE_WITH_TIMEOUT(f.State(4), int(HEALTH_LATE_REPLIES), WAIT_MS);
  QVERIFY(f.doc.GetHealth().GetRow(4)->m_nLateReplies > 0);
  // Only asks that the text is there, since the number of late replies logged by now depends on
  // timing.
  QVERIFY(f.EventTexts(4).contains(QStringLiteral("late reply from 04")));
  // An indicator that answers, late, is not counted among those that do not answer.
  QCOMPARE(f.doc.GetHealth().GetFailingCount(), 0);
}

void tst_DocHealth::recordsCounted()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(6));
  QVERIFY(bus.SetLoad(6, 1.5));
  // Both printouts wait in the indicator before the line opens, so polling has to fetch each of
  // them and count it once under today's date.
  QVERIFY(bus.QueuePrintout(6));
  QVERIFY(bus.QueuePrintout(6));
  CHealthFixture f;
  QVERIFY(f.GoOnline(bus.SlavePath(), {6}));
  QTRY_COMPARE_WITH_TIMEOUT(f.doc.GetHealth().GetRow(6)->GetRecordsOn(QDate::currentDate()), 2, WAIT_MS);
}

void tst_DocHealth::refusedPort()
{
  CHealthFixture f;
  const QString strMissing = QStringLiteral("/dev/wevo-no-such-port");
  // The sheet asks for a port that is not there; the Retry question is answered no.
  f.dialogs.m_fnSheet = [strMissing](int, CSerialPageValues& values) {
    values.m_strPortName = strMissing;
    values.m_bGoOnline = true;
    return true;
  };
  // GoOnline would return false here, so the test calls OnNewDocument itself: the document is made
  // although its port is refused.
  QVERIFY(f.doc.OnNewDocument());
  QVERIFY(!f.doc.GetLine().IsOnline());
  const QList<CEventEntry> events = f.doc.GetEvents().GetSince(0);
  // The refusal is logged first, then the settings as they ended up, off-line. Only the start of
  // the refusal is compared, as the reason follows the path.
  QCOMPARE(events.size(), 2);
  QCOMPARE(events[0].m_nKind, int(EVENT_LINE_REFUSED));
  QVERIFY2(events[0].m_strText.startsWith("Line refused: " + strMissing), qPrintable(events[0].m_strText));
  QCOMPARE(events[1].m_strText, QStringLiteral("Settings applied: /dev/wevo-no-such-port 9600 8N1 off-line"));
}

void tst_DocHealth::lostLine_data()
{
  QTest::addColumn<bool>("sameAdapter"); // what the port's name leads to once the pty is back
  QTest::newRow("the same adapter comes back") << true;
  QTest::newRow("another device at the name") << false;
}

void tst_DocHealth::lostLine()
{
  QFETCH(bool, sameAdapter);
  CReplacedPty pty;
  QVERIFY(pty.IsReady());
  // Gives the ptys a USB identity in the substitute sysfs tree, so that the new pty is recognised
  // as the same adapter. In the other row nothing is added and the new pty counts as another
  // device.
  if (sameAdapter)
    QVERIFY(pty.Sysfs().AddPtysAsUsb(QStringLiteral("1-2"), QStringLiteral("A10K1ZQ3")));
  const QString strLink = pty.Link();
  // The port looks devices up under the given root instead of the system's own sysfs.
  CHealthFixture f(std::make_unique<CIndicatorLine>(std::make_unique<CSerialPort>(pty.Sysfs().Root())));
  // Connected before going on-line, so that no report can be missed.
  QSignalSpy reports(&f.doc, &CWevoDoc::LineReport);
  QVERIFY(f.GoOnline(strLink, {1}));
  const CLineHealth& health = f.doc.GetHealth();
  QTRY_VERIFY_WITH_TIMEOUT(health.GetRow(1)->m_lastGood.isValid(), WAIT_MS);
  const QString strPort = strLink + QStringLiteral(" 9600 8N1");
  const QString strLost = QStringLiteral("Line lost: ") + strPort;

  pty.Bus().HangUp(200);
  QTRY_COMPARE_WITH_TIMEOUT(health.GetLineState(), int(LINE_HEALTH_LOST), WAIT_MS);
  QCOMPARE(health.GetLineText(), strPort + QStringLiteral(" line lost"));
  // A lost line puts its indicators off-line; it is not counted as a communication error of
  // theirs.
  QCOMPARE(f.State(1), int(HEALTH_OFFLINE));
  QStringList expected{QStringLiteral("Settings applied: ") + strPort + QStringLiteral(" on-line"), strLost};
  QString strLast;
  if (sameAdapter) {
    QTRY_COMPARE_WITH_TIMEOUT(health.GetLineState(), int(LINE_HEALTH_ONLINE), WAIT_MS);
    // The test does nothing to reconnect: the line reopens by itself, and the row is good again
    // only after polling has resumed.
    QTRY_COMPARE_WITH_TIMEOUT(f.State(1), int(HEALTH_OK), WAIT_MS);
    strLast = QStringLiteral("Line reopened: ") + strPort;
  } else {
    strLast = QStringLiteral("Line refused: ") + strLink +
              QStringLiteral(" is now another device; reconnect in Settings");
    QTRY_COMPARE_WITH_TIMEOUT(f.EventTexts(0).size(), 3, WAIT_MS);
    // The line stays lost, and says so once, while the views go on polling.
    QTest::qWait(1500);
    QCOMPARE(health.GetLineState(), int(LINE_HEALTH_LOST));
  }
  expected << strLast;
  QTRY_COMPARE_WITH_TIMEOUT(f.EventTexts(0), expected, WAIT_MS);
  const QList<CEventEntry> events = f.doc.GetEvents().GetSince(0);
  // These indexes count the whole log, not just address 0, so they also show that no event of the
  // indicator came in between.
  QCOMPARE(events.at(1).m_nKind, int(EVENT_LINE_LOST));
  QCOMPARE(events.at(2).m_nKind, int(sameAdapter ? EVENT_LINE_REOPENED : EVENT_LINE_REFUSED));
  // Where the user looks: the terminal and whoever listens for the reports.
  QCOMPARE(f.terminal.m_texts.filter(QStringLiteral("Line ")),
           (QStringList{strLost + QStringLiteral("\r\n"), strLast + QStringLiteral("\r\n")}));
  // The loss and what followed it. "Settings applied" is logged but not reported.
  QCOMPARE(reports.size(), 2);
  QCOMPARE(reports.at(0).at(0).toInt(), int(LINE_NOTICE_LOST));
  QCOMPARE(reports.at(0).at(1).toString(), strLost);
  QCOMPARE(reports.at(1).at(1).toString(), strLast);
}

void tst_DocHealth::serverSettingsTold_data()
{
  QTest::addColumn<CScriptedRfc2217Server::CScript>("script");
  QTest::addColumn<int>("drops"); // how often the server drops the connection
  // The line's events after "Settings applied", %1 for the server's URL.
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QList<int>>("kinds");

  CScriptedRfc2217Server::CScript refuses;
  refuses.m_nDecision = Rfc2217Wire::WONT;
  QStringList texts{QStringLiteral("Line refused: %1: the server keeps its own line settings")};
  QList<int> kinds{EVENT_LINE_REFUSED};
  // Each drop adds a loss and a reopening, but the refusal is not told again: three drops give 1 +
  // 3 * 2 = 7 entries.
  for (int i = 0; i < 3; ++i) {
    texts << QStringLiteral("Line lost: %1 9600 8N1") << QStringLiteral("Line reopened: %1 9600 8N1");
    kinds << EVENT_LINE_LOST << EVENT_LINE_REOPENED;
  }
  QTest::newRow("refuses, dropped and reconnected three times") << refuses << 3 << texts << kinds;
  CScriptedRfc2217Server::CScript late;
  late.m_nDelayMs = 2500;
  QTest::newRow("agrees after Open stopped waiting")
      << late << 0
      << QStringList{"Line refused: %1: the server did not answer the offer to set the line; its own line "
                     "settings apply",
                     "Line confirmed: %1: the server agreed late; the line settings are in force"}
      << QList<int>{EVENT_LINE_REFUSED, EVENT_LINE_CONFIRMED};
}

void tst_DocHealth::serverSettingsTold()
{
  QFETCH(CScriptedRfc2217Server::CScript, script);
  QFETCH(int, drops);
  QFETCH(QStringList, texts);
  QFETCH(QList<int>, kinds);
  CScriptedRfc2217Server server({script});
  CHealthFixture f;
  QSignalSpy reports(&f.doc, &CWevoDoc::LineReport);
  QVERIFY(f.GoOnline(server.Url(), {1}));
  const auto reopened = [&f] { return f.EventKinds(0).count(EVENT_LINE_REOPENED); };
  for (int i = 1; i <= drops; ++i) {
    // Drop i needs connection i to be there, and the next round starts only after reopening i is
    // logged. So the drops cannot run together: after the third the server has seen a fourth
    // connection.
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections(), i, WAIT_MS);
    server.DropClient();
    QTRY_COMPARE_WITH_TIMEOUT(reopened(), i, WAIT_MS);
  }
  QStringList expected{QStringLiteral("Settings applied: %1 9600 8N1 on-line")};
  expected += texts;
  for (QString& strText : expected)
    strText = strText.arg(server.Url());
  QTRY_COMPARE_WITH_TIMEOUT(f.EventTexts(0), expected, WAIT_MS);
  QCOMPARE(f.EventKinds(0), QList<int>{EVENT_SETTINGS} + kinds);
  // Each is told where the user looks too, once.
  QCOMPARE(reports.size(), kinds.size());
  QCOMPARE(reports.last().at(1).toString(), expected.last());
}

void tst_DocHealth::detectionResult_data()
{
  QTest::addColumn<QList<int>>("answering");
  // Records marked found by an earlier scan.
  QTest::addColumn<QList<int>>("marked");
  // The scan is cancelled once it has found this many; 0 lets it ask every address.
  QTest::addColumn<int>("nCancelAfter");
  QTest::addColumn<QString>("text");

  QTest::newRow("none") << QList<int>{} << QList<int>{} << 0 << "Automatic detection: none found";
  // The indicators are added out of order, yet the text lists them by address.
  QTest::newRow("three") << QList<int>{12, 3, 7} << QList<int>{} << 0
                         << "Automatic detection: 3 found (03, 07, 12)";
  // Address 40 carries an old mark but does not answer, so it must appear neither in the count nor
  // in the list.
  QTest::newRow("a marked address now silent")
      << QList<int>{3, 50} << QList<int>{40} << 0 << "Automatic detection: 2 found (03, 50)";
  // The scan stops after 03 and 07 and never reaches 30. The old marks of 30 and 60 must not be
  // taken for finds of this scan.
  QTest::newRow("cancelled, an old mark after it")
      << QList<int>{3, 7, 30} << QList<int>{30, 60} << 2 << "Automatic detection: 2 found (03, 07)";
}

void tst_DocHealth::detectionResult()
{
  QFETCH(QList<int>, answering);
  QFETCH(QList<int>, marked);
  QFETCH(int, nCancelAfter);
  QFETCH(QString, text);

  CSimBus bus;
  QVERIFY(bus.OpenPty());
  for (int nAddress : answering)
    QVERIFY(bus.AddIndicator(nAddress));
  CHealthFixture f;
  for (int nAddress : marked)
    f.doc.GetScale(nAddress)->m_nFlags = SCALE_CONFIGURED | SCALE_DETECTED | SCALE_SHOW_DISPLAY;
  CScaleDetection scan(bus.SlavePath(), 9600, 0, 20, 10);
  scan.SetTiming(LINE_TIMING_FAST);
  const QString strCancelAt = QStringLiteral("Devices detected: %1").arg(nCancelAfter);
  scan.SetProgress([&](int, const QString& strText) {
    // The check for 0 matters: without it a progress text with the count 0 would match and cancel
    // a scan meant to run to its end.
    if (nCancelAfter > 0 && strText == strCancelAt)
      scan.Cancel();
  });
  // The scan opens the port itself and marks its finds in the document's table. NoteDetection gets
  // only the count, so it has to follow the scan on the same document for the addresses to be
  // listed.
  const int nFound = scan.Run(f.doc.GetScaleTable());
  f.doc.NoteDetection(nFound);

  const QList<CEventEntry> events = f.doc.GetEvents().GetSince(0);
  QCOMPARE(events.size(), 1);
  QCOMPARE(events[0].m_nKind, int(EVENT_DETECTION));
  QCOMPARE(events[0].m_nAddress, 0);
  QCOMPARE(events[0].m_strText, text);
}

QTEST_GUILESS_MAIN(tst_DocHealth)
#include "tst_dochealth.moc"
