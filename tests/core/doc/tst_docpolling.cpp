/*
 * Runs a document on-line against a simulated bus and checks the traffic and what comes of it.
 * Commands are compared as the simulator received them, while fake views, dialogs, outputs and a
 * terminal record what the document told them. The tests cover opening a saved on-line document
 * with and without its port, commands typed by hand, limits, and the Settings sheet on a running
 * line. Work on the line goes on after a call returns, so results are waited for before they are
 * compared.
 */
#include "core/doc/ScaleTable.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/OutputMap.h"
#include "core/output/SerialOutput.h"
#include "core/weight/WeightValue.h"
#include "sim/SimBus.h"
#include "tests/support/DocFakes.h"
#include "tests/support/SimBusStart.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Longest wait for any one result; a condition that holds earlier ends the wait at once.
constexpr int WAIT_MS = 15000;

// Keeps the order of arrival, so the start of the list shows which command a poll sends first.
QList<QByteArray> CommandsFor(const CSimBus& bus, int nAddress)
{
  QList<QByteArray> commands;
  for (const CSimRequest& request : bus.Requests()) {
    if (request.m_nAddress == nAddress)
      commands << request.m_command;
  }
  return commands;
}

struct COnlineFixture
{
  // The fakes are handed over as pointers before any document is opened or made.
  COnlineFixture() : doc(TestLeaderPatterns())
  {
    doc.SetScaleViewFactory(&factory);
    doc.SetPrompt(&prompt);
    doc.SetDialogs(&dialogs);
    doc.SetTerminalView(&terminal);
    factory.m_bPolls = true;
  }
  // File New with the Settings sheet naming the simulator's port and "Go on-line".
  bool GoOnline(CSimBus& bus)
  {
    // Copied, because the function stays in dialogs and may be called again after this one has
    // returned.
    const QString strPort = bus.SlavePath();
    dialogs.m_fnSheet = [strPort](int, CSerialPageValues& values) {
      values.m_strPortName = strPort;
      values.m_bGoOnline = true;
      return true;
    };
    return doc.OnNewDocument() && doc.GetLine().IsOnline();
  }

  CFakeViewFactory factory;
  CRecordingPrompt prompt;
  CFakeDialogs dialogs;
  CRecordingTerminal terminal;
  // Must stay the last member: it is then destroyed before the fakes it points to.
  CWevoDoc doc;
};

} // namespace

class tst_DocPolling : public QObject
{
  Q_OBJECT

private slots:
  void openedOnlinePolls();
  void openedOnlineWithoutPort();
  void directCommand_data();
  void directCommand();
  void keysAndLimits();
  void settingsOnline();
};

// Follows a saved on-line document from opening through polling and a printout to closing. Of its
// two scales, 5 answers and 7 does not, so both outcomes are seen on one line.
void tst_DocPolling::openedOnlinePolls()
{
  CSimBus bus;
  QVERIFY(CSimBusStart::Start(bus, 5, 12.34, false));
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString strPath = dir.filePath(QStringLiteral("doc-online.rv3"));
  {
    // Saved with the port open, which is what makes the file open on-line later. The block ends
    // before the second document opens the same port.
    CWevoDoc stored(QStringList{});
    stored.GetLine().SetPortName(bus.SlavePath());
    QVERIFY(stored.GetLine().OpenPort());
    for (int nAddress : {5, 7}) {
      CScale* pScale = stored.GetScale(nAddress);
      pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
      pScale->m_nRefreshMs = 250;
    }
    stored.GetScale(5)->m_strName = QStringLiteral("Hopper");
    // An output whose port is missing: opening the document on-line reports it.
    auto pSerial = std::make_unique<CSerialOutput>();
    pSerial->m_strName = QStringLiteral("Log");
    pSerial->m_strPort = dir.filePath(QStringLiteral("no-such-tty"));
    // The collection takes the raw pointer, hence release().
    stored.GetOutputs().Add(pSerial.release());
    QVERIFY(stored.OnSaveDocument(strPath));
  }

  COnlineFixture f;
  // The output and the measurement created below share the name "m"; the printed weighing given to
  // that measurement is looked for here.
  auto* pOutput = new CRecordingOutput(QStringLiteral("m"));
  QVERIFY(f.doc.OnOpenDocument(strPath));
  QVERIFY(f.doc.GetLine().IsOnline());
  // The failing output is the only thing reported, and it does not keep the line from going
  // on-line.
  QCOMPARE(f.prompt.Texts(), QStringList{"Error initializing output: Log"});
  CMeasurement* pMeasurement = f.doc.GetLeaders().CreateInstance(TEST_LEADER_ID);
  pMeasurement->m_strName = QStringLiteral("m");
  f.doc.GetMeasurements().Add(pMeasurement);
  f.doc.GetOutputs().Add(pOutput);
  CFakeScaleView* pView5 = CFakeViewFactory::ViewOf(f.doc, 5);
  CFakeScaleView* pView7 = CFakeViewFactory::ViewOf(f.doc, 7);
  QVERIFY(pView5 && pView7);
  QVERIFY(pView5->m_bOnline && pView7->m_bOnline);

  // The present indicator: status and limits reach the record, then the views are told.
  QTRY_VERIFY_WITH_TIMEOUT(
      pView5->m_hints.contains(DOC_HINT_STATUS) && pView5->m_hints.contains(DOC_HINT_LIMITS), WAIT_MS);
  const CScale* pScale5 = f.doc.GetScale(5);
  QCOMPARE(pScale5->m_bCommError, 0);
  QVERIFY(pScale5->m_bKg);
  QVERIFY2(pScale5->m_strDisplay.contains(QStringLiteral("12.34")), qPrintable(pScale5->m_strDisplay));
  // One poll round asks for a printout, then the status, then the limits. Only the first three
  // commands are compared, because polling goes on.
  QCOMPARE(CommandsFor(bus, 5).mid(0, 3), (QList<QByteArray>{"Y", "?S", "?I"}));

  // The silent one is reported, and its views are told all the same.
  QTRY_VERIFY_WITH_TIMEOUT(f.doc.GetScale(7)->m_bCommError != 0, WAIT_MS);
  QTRY_VERIFY_WITH_TIMEOUT(pView7->m_hints.contains(DOC_HINT_STATUS), WAIT_MS);

  // A printed weighing reaches the measurement, which writes it to its output.
  QVERIFY(bus.QueuePrintout(5));
  QTRY_VERIFY_WITH_TIMEOUT(!pOutput->m_writes.isEmpty(), WAIT_MS);
  // Address, scale name and weight, in that order; the rest of the line is not compared.
  QVERIFY2(pOutput->m_writes.first().startsWith(QStringLiteral("5|Hopper|12.34|")),
           qPrintable(pOutput->m_writes.first()));

  // Closing while polls are under way returns with the line off-line and nothing left behind.
  const int nBefore = bus.RequestCount();
  // Waits for one more request, so that closing really falls into running polls.
  QTRY_VERIFY_WITH_TIMEOUT(bus.RequestCount() > nBefore, WAIT_MS);
  f.doc.OnCloseDocument();
  QVERIFY(!f.doc.GetLine().IsOnline());
  QVERIFY(!f.doc.GetSink());
  QCOMPARE(f.factory.m_log.m_nDestroyed, 2);
  const qsizetype nWrites = pOutput->m_writes.size();
  QCoreApplication::processEvents();
  // Events still queued at closing are delivered first; a record arriving late would show up as
  // another write.
  QCOMPARE(pOutput->m_writes.size(), nWrites);
}

// The file is saved on-line through a port that no longer exists when it is opened. Unlike the
// missing output in the test above, this brings no message.
void tst_DocPolling::openedOnlineWithoutPort()
{
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString strPath = dir.filePath(QStringLiteral("doc-gone.rv3"));
  const QString strLink = dir.filePath(QStringLiteral("ttyWevo"));
  {
    CSimBus bus;
    QVERIFY(bus.OpenPty(strLink));
    CWevoDoc stored(QStringList{});
    stored.GetLine().SetPortName(bus.SlavePath());
    // The port must be open at saving, or the file would not ask for the line at all. The document
    // is declared after the bus, so it goes first.
    QVERIFY(stored.GetLine().OpenPort());
    stored.GetScale(3)->m_nFlags = SCALE_CONFIGURED;
    QVERIFY(stored.OnSaveDocument(strPath));
  }
  QFile::remove(strLink);
  // The port has gone with the bus: the document opens off-line, without a message.
  COnlineFixture f;
  auto* pOutput = new CRecordingOutput(QStringLiteral("out"));
  f.doc.GetOutputs().Add(pOutput);
  QVERIFY(f.doc.OnOpenDocument(strPath));
  QVERIFY(!f.doc.GetLine().IsOnline());
  QVERIFY(f.prompt.m_calls.isEmpty());
  CFakeScaleView* pView = CFakeViewFactory::ViewOf(f.doc, 3);
  QVERIFY(pView);
  QVERIFY(!pView->m_bOnline);
  // With the line off-line the outputs are left closed, even one added before opening.
  QCOMPARE(pOutput->m_nOpens, 0);
}

// The expected frame is the byte 01, a two-digit address and the command, so VB3 for 5 becomes 01
// "05VB3". Address -1 sends the bare command. The cancelled row sends nothing, so its frame is not
// compared.
void tst_DocPolling::directCommand_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("address");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QByteArray>("frame");

  // The literal is split so that the escape \x01 does not take in the digits of the address.
  QTest::newRow("trimmed, escapes dropped") << " \t\x1b\x1bVB3 \t" << 5 << true << "VB3"
                                            << QByteArray("\x01"
                                                          "05VB3");
  QTest::newRow("no address") << "VB5" << -1 << true << "VB5" << QByteArray("VB5");
  QTest::newRow("cancelled") << "VB4" << 5 << false << "VB4" << QByteArray();
}

void tst_DocPolling::directCommand()
{
  QFETCH(QString, text);
  QFETCH(int, address);
  QFETCH(bool, ok);
  QFETCH(QString, shown);
  QFETCH(QByteArray, frame);
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(5));
  COnlineFixture f;
  QVERIFY(f.GoOnline(bus));
  f.dialogs.m_nCommandAddress = address;
  f.dialogs.m_bCommandOk = ok;

  // The result tells whether the command was sent: 1 after OK, 0 after cancelling.
  QCOMPARE(f.doc.SendDirectCommand(text), ok ? 1 : 0);
  QCOMPARE(f.dialogs.m_commandsShown, QStringList{shown});
  if (ok) {
    // Index 0 is the first request the bus received.
    const std::optional<CSimRequest> request = bus.WaitForRequest(0, WAIT_MS);
    QVERIFY(request);
    QCOMPARE(request->m_nAddress, address);
    QCOMPARE(request->m_command, shown.toLatin1());
    QTRY_COMPARE_WITH_TIMEOUT(f.terminal.m_texts.size(), 2, WAIT_MS);
    // The terminal shows the frame as sent, with the CR LF that ends it.
    QCOMPARE(f.terminal.m_texts.first(), QString::fromLatin1(frame + "\r\n"));
  }

  // Nothing left after trimming: the dialog shows the command of its last use.
  f.dialogs.m_bCommandOk = false;
  // Blanks and escapes leave an empty command. The last one is remembered even when it was
  // cancelled, so the third row still expects VB4.
  QCOMPARE(f.doc.SendDirectCommand(QStringLiteral(" \x1b ")), 0);
  QCOMPARE(f.dialogs.m_commandsShown.last(), shown);
  QVERIFY(f.prompt.m_calls.isEmpty());
}

// Sends a key command, limits and a listen request, and then limits from a measurement, checking
// the bus and the terminal after each.
void tst_DocPolling::keysAndLimits()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(5));
  COnlineFixture f;
  QVERIFY(f.GoOnline(bus));

  f.doc.SendScaleCommand(5, QStringLiteral("VB2"));
  CWeightValue over;
  over.m_dValue = 2.5;
  over.m_nUnit = WEIGHT_UNIT_KG;
  over.m_bValid = 1;
  // Copied from over, so unit and validity are the same and only the value differs.
  CWeightValue under = over;
  under.m_dValue = 1.5;
  CWeightValue tare = over;
  tare.m_dValue = 0.5;
  f.doc.SendLimits(5, over, under, tare);
  // Index 1 is the second request, so both commands have arrived when the list is taken.
  QVERIFY(bus.WaitForRequest(1, WAIT_MS));
  const QList<QByteArray> commands = CommandsFor(bus, 5);
  QCOMPARE(commands.size(), 2);
  QCOMPARE(commands[0], QByteArray("VB2"));
  QVERIFY2(commands[1].startsWith("!I000,"), commands[1].constData());
  QTRY_COMPARE_WITH_TIMEOUT(f.terminal.m_texts.size(), 2, WAIT_MS);

  // The document timer listens; what was heard goes to the terminal.
  f.doc.OnTimer(DOC_TIMER_LISTEN);
  QTRY_COMPARE_WITH_TIMEOUT(f.terminal.m_texts.size(), 3, WAIT_MS);

  // A leader sends limits through its host, to the first scale.
  const int nSeen = bus.RequestCount();
  CMeasurement* pMeasurement = f.doc.GetLeaders().CreateInstance(TEST_LEADER_ID);
  pMeasurement->m_strName = QStringLiteral("m");
  f.doc.GetMeasurements().Add(pMeasurement);
  // Configuring makes the leader send its limits. They go to address 1, although only 5 is
  // simulated: the bus records the request all the same. It also marks the document as modified.
  pMeasurement->Configure();
  const std::optional<CSimRequest> request = bus.WaitForRequest(nSeen, WAIT_MS);
  QVERIFY(request);
  QCOMPARE(request->m_nAddress, 1);
  QVERIFY2(request->m_command.startsWith("!I000,"), request->m_command.constData());
  QVERIFY(f.doc.IsModified());
}

// Opens the sheet twice on a running line, first cancelled and then accepted without changes. Both
// times the views and the output must go down and come back exactly once.
void tst_DocPolling::settingsOnline()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(5));
  COnlineFixture f;
  f.factory.m_bPolls = false;
  QVERIFY(f.GoOnline(bus));
  f.doc.GetScale(5)->m_nFlags = SCALE_CONFIGURED;
  // The scale was configured after going on-line, so its view has to be made and told of the
  // line's state by hand.
  f.doc.SyncScaleViews();
  f.doc.SetViewsOnline(true);
  auto* pOutput = new CRecordingOutput(QStringLiteral("out"));
  f.doc.GetOutputs().Add(pOutput);
  // Both flags are cleared after the set-up, so IsModified below speaks only for OnSettings.
  f.doc.GetOutputs().SetModified(false);
  f.doc.SetModifiedFlag(false);
  CFakeScaleView* pView = CFakeViewFactory::ViewOf(f.doc, 5);

  // While the sheet is open the line is off-line; cancelling brings everything back.
  const bool abAccept[] = {false, true};
  for (bool bAccept : abAccept) {
    // Accepts only if the sheet still offers "Go on-line" as set, although the line is down while
    // it is open. Were it cleared, the accepting round would come back as cancelled and fail.
    f.dialogs.m_fnSheet = [bAccept](int, CSerialPageValues& values) { return values.m_bGoOnline && bAccept; };
    const int nOpens = pOutput->m_nOpens;
    pView->m_onlineCalls.clear();
    QCOMPARE(f.doc.OnSettings(), bAccept ? int(DOC_SETTINGS_ACCEPTED) : int(DOC_SETTINGS_CANCELLED));
    QCOMPARE(f.dialogs.m_sheetSawOnline.last(), false);
    QVERIFY(f.doc.GetLine().IsOnline());
    // One call to go off-line and one to return, in that order, with no repeats.
    QCOMPARE(pView->m_onlineCalls, (QList<bool>{false, true}));
    QCOMPARE(pOutput->m_nOpens, nOpens + 1);
    QVERIFY(!f.doc.IsModified());
  }
  // One close for each of the two rounds, matching the reopening counted in the loop.
  QCOMPARE(pOutput->m_nCloses, 2);
}

QTEST_GUILESS_MAIN(tst_DocPolling)
#include "tst_docpolling.moc"
