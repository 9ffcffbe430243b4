/*
 * Tests the document that ties scale records, their views, the serial line, measurements and
 * outputs together, with fakes for views, prompts, dialogs and terminal. Finished requests reach
 * the document either directly through OnLineNotification or as events posted to its sink, and the
 * tests look at what arrives in the terminal, the views and the recording outputs. The line stays
 * off-line, so nothing may be queued on it. Views are made by SyncScaleViews or an accepted
 * settings sheet, and tests that post to the sink first need a successful OnNewDocument.
 */
#include "core/doc/PollingTimerSink.h"
#include "core/doc/ScaleTable.h"
#include "core/line/IndicatorLine.h"
#include "core/line/LineCompletionEvent.h"
#include "core/line/LineRequest.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/OutputMap.h"
#include "core/weight/WeightValue.h"
#include "tests/support/DocFakes.h"

#include <QCoreApplication>
#include <QtTest>
#include <memory>

namespace {

// A request that counts its destruction, to show that every notification is deleted.
class CCountedRequest : public CLineRequest
{
public:
  // Fixed at address 5, which the tests configure, and without a record pointer. The counter
  // belongs to the test and must outlive the request.
  CCountedRequest(qint32 nType, int* pDestroyed)
      : CLineRequest(nType, 5, QByteArray(), false, nullptr), m_pDestroyed(pDestroyed)
  {
  }
  ~CCountedRequest() override { ++*m_pDestroyed; }

private:
  int* m_pDestroyed;
};

// Right-justifies the number to 7 places: "1.00" with tag G gives the 0x02 byte, a space, three
// spaces of padding, "1.00", " kg G " and the line end. The chain has to start with a byte array,
// since adding a char to a plain literal would move the pointer instead of appending.
QByteArray PrintoutLine(const char* pszNumber, char cTag)
{
  return QByteArray("\x02 ") + QByteArray(pszNumber).rightJustified(7, ' ') + " kg " + cTag + " \r\n";
}

// A document with the fakes wired in and the test leader available.
struct CDocFixture
{
  CDocFixture() : doc(TestLeaderPatterns())
  {
    doc.SetScaleViewFactory(&factory);
    doc.SetPrompt(&prompt);
    doc.SetDialogs(&dialogs);
  }
  // A test-leader measurement named strName and a recording output of the same name it writes to.
  CRecordingOutput* AddMeasurement(const QString& strName)
  {
    // The measurement gets its name before it is added, so it is not in the map unnamed. The
    // returned output is also read after OnCloseDocument, so closing the document must not delete
    // its outputs.
    CMeasurement* pMeasurement = doc.GetLeaders().CreateInstance(TEST_LEADER_ID);
    pMeasurement->m_strName = strName;
    doc.GetMeasurements().Add(pMeasurement);
    auto* pOutput = new CRecordingOutput(strName);
    doc.GetOutputs().Add(pOutput);
    return pOutput;
  }
  // The address must be from 1 to 99, since GetScale gives null outside that range and the result
  // is used unchecked. Flags and name are both overwritten, so leaving out the name clears it. The
  // view pointer is not touched: a view appears or goes away at the next SyncScaleViews.
  void Configure(int nAddress, quint32 nFlags, const QString& strName = QString())
  {
    CScale* pScale = doc.GetScale(nAddress);
    pScale->m_nFlags = nFlags;
    pScale->m_strName = strName;
  }

  // The fakes are declared before the document because members are destroyed in reverse order: the
  // document goes first, while the objects it was given pointers to still exist. The terminal is
  // not wired in by the constructor; tests that want one call SetTerminalView.
  CFakeViewFactory factory;
  CRecordingPrompt prompt;
  CFakeDialogs dialogs;
  CRecordingTerminal terminal;
  CWevoDoc doc;
};

// The weight is marked valid; a test that needs a missing one clears m_bValid afterwards, and the
// outputs then show "-".
CWeightValue Kg(double dValue)
{
  CWeightValue value;
  value.m_dValue = dValue;
  value.m_nUnit = WEIGHT_UNIT_KG;
  value.m_nDecimals = 2;
  value.m_bValid = 1;
  return value;
}

} // namespace

class tst_WevoDoc : public QObject
{
  Q_OBJECT

private slots:
  void addresses_data();
  void addresses();
  void notifications_data();
  void notifications();
  void notificationMarksCommError_data();
  void notificationMarksCommError();
  void notificationThroughSink();
  void closingHandlesPostedNotifications();
  void pollingOffline();
  void feedReadingOrder();
  void scaleViews();
  void moveScaleView();
  void directCommandOffline();
  void outputs();
  void leaderHost();
  void settings_data();
  void settings();
  void newDocument();
};

void tst_WevoDoc::addresses_data()
{
  QTest::addColumn<int>("address");
  QTest::addColumn<bool>("valid");

  QTest::newRow("0") << 0 << false;
  QTest::newRow("1") << 1 << true;
  QTest::newRow("99") << 99 << true;
  QTest::newRow("100") << 100 << false;
  QTest::newRow("-1") << -1 << false;
}

void tst_WevoDoc::addresses()
{
  QFETCH(int, address);
  QFETCH(bool, valid);
  CDocFixture f;
  if (valid)
    f.Configure(address, SCALE_CONFIGURED, QStringLiteral("Silo %1").arg(address));

  QCOMPARE(f.doc.GetScale(address) != nullptr, valid);
  QCOMPARE(f.doc.GetScaleName(address), valid ? QStringLiteral("Silo %1").arg(address) : QString());
  QCOMPARE(f.doc.GetHost().GetScaleName(address), f.doc.GetScaleName(address));
  // Showing a display reports 1 and sets the show flag in the record, but does not mark the
  // document modified, as checked below. An address without a record gives 0.
  QCOMPARE(f.doc.ShowScaleDisplay(address, true), valid ? 1 : 0);
  if (valid)
    QCOMPARE(f.doc.GetScale(address)->m_nFlags, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY);
  // Off-line the result is 0 for valid and invalid addresses alike, and the queue stays empty.
  QCOMPARE(f.doc.SendLimits(address, Kg(2), Kg(1), Kg(0)), 0);
  QCOMPARE(f.doc.GetLine().GetQueueCount(), 0);
  QVERIFY(!f.doc.IsModified());
  QCOMPARE(f.doc.GetHost().GetFirstAddress(), 1);
  QCOMPARE(f.doc.GetHost().GetLastAddress(), 99);
}

// The terminal, hints and readings columns hold what must come out. Rows without a terminal expect
// the notification to be dropped quietly, not to fail.
void tst_WevoDoc::notifications_data()
{
  QTest::addColumn<int>("type");
  QTest::addColumn<QByteArray>("reply");
  QTest::addColumn<bool>("withTerminal");
  QTest::addColumn<QStringList>("terminal");
  QTest::addColumn<QList<int>>("hints");
  QTest::addColumn<QStringList>("readings");

  // A G line starts a new record, and the T and N lines after it fill in tare and net in either
  // order. The six lines therefore give three records: 1.00 with tare 0.25 and net 0.75, 2.00
  // alone, and 3.00 with tare 0.5. Missing weights are written as "-".
  const QByteArray threeRecords = PrintoutLine("1.00", 'G') + PrintoutLine("0.25", 'T') +
                                  PrintoutLine("0.75", 'N') + PrintoutLine("2.00", 'G') +
                                  PrintoutLine("3.00", 'G') + PrintoutLine("0.5", 'T');
  const QStringList none;
  // The terminal gets two texts for a command: the frame that was sent, with a line end added, and
  // then the reply unchanged.
  QTest::newRow("command") << LINE_REQ_COMMAND << QByteArray("\x02reply\r") << true
                           << QStringList{"\x01"
                                          "05VB0\r\n",
                                          "\x02reply\r"}
                           << QList<int>{} << none;
  QTest::newRow("command, no terminal")
      << LINE_REQ_COMMAND << QByteArray("x") << false << none << QList<int>{} << none;
  QTest::newRow("status") << LINE_REQ_STATUS << QByteArray() << true << none << QList<int>{DOC_HINT_STATUS}
                          << none;
  QTest::newRow("limits") << LINE_REQ_LIMITS << QByteArray() << true << none << QList<int>{DOC_HINT_LIMITS}
                          << none;
  QTest::newRow("printout, three records")
      << LINE_REQ_PRINTOUT << threeRecords << true << none << QList<int>{}
      << QStringList{"5|Hopper|1|0.75|0.25|1|\n", "5|Hopper|2|-|-|2|\n", "5|Hopper|3|-|0.5|3|\n"};
  QTest::newRow("printout, no record")
      << LINE_REQ_PRINTOUT << QByteArray("\x02garbage\r") << true << none << QList<int>{} << none;
  QTest::newRow("listen") << LINE_REQ_LISTEN << QByteArray("unsolicited") << true
                          << QStringList{"unsolicited"} << QList<int>{} << none;
  QTest::newRow("listen, no terminal")
      << LINE_REQ_LISTEN << QByteArray("x") << false << none << QList<int>{} << none;
  QTest::newRow("set limits") << LINE_REQ_SET_LIMITS << QByteArray("x") << true << none << QList<int>{}
                              << none;
  // A type the document does not know has no effect, but its request must still be deleted.
  QTest::newRow("unknown type") << 12 << QByteArray("x") << true << none << QList<int>{} << none;
}

void tst_WevoDoc::notifications()
{
  QFETCH(int, type);
  QFETCH(QByteArray, reply);
  QFETCH(bool, withTerminal);
  QFETCH(QStringList, terminal);
  QFETCH(QList<int>, hints);
  QFETCH(QStringList, readings);
  CDocFixture f;
  if (withTerminal)
    f.doc.SetTerminalView(&f.terminal);
  f.Configure(5, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY, QStringLiteral("Hopper"));
  f.Configure(6, SCALE_CONFIGURED);
  // Creates the views that ViewOf looks up below. Address 6 is configured but not shown, which
  // proves that hidden views get the hints too.
  f.doc.SyncScaleViews();
  CRecordingOutput* pOutput = f.AddMeasurement(QStringLiteral("m"));

  int nDestroyed = 0;
  auto pRequest = std::make_unique<CCountedRequest>(type, &nDestroyed);
  // The literal is split because a hex escape takes in as many hex digits as follow: unsplit, the
  // 05 would become part of the first character.
  pRequest->m_strFrame = "\x01"
                         "05VB0";
  pRequest->m_strReply = reply;
  // Ownership passes to the document here, so the request must not be used afterwards; its
  // destruction shows up in nDestroyed.
  f.doc.OnLineNotification(DOC_NOTIFY_BASE + type, std::move(pRequest));

  QCOMPARE(nDestroyed, 1);
  QCOMPARE(f.terminal.m_texts, terminal);
  QCOMPARE(CFakeViewFactory::ViewOf(f.doc, 5)->m_hints, hints);
  QCOMPARE(CFakeViewFactory::ViewOf(f.doc, 6)->m_hints, hints);
  QCOMPARE(pOutput->m_writes, readings);
}

void tst_WevoDoc::notificationMarksCommError_data()
{
  QTest::addColumn<int>("type");
  QTest::addColumn<bool>("readSucceeded");
  QTest::addColumn<QByteArray>("reply");
  QTest::addColumn<int>("commError");

  // Unanswered requests set the flag to 1 and a decoded status clears it to 0. An answered
  // set-limits request does not touch it, so that row expects the starting value 7.
  QTest::newRow("set limits unanswered") << LINE_REQ_SET_LIMITS << false << QByteArray() << 1;
  QTest::newRow("set limits answered") << LINE_REQ_SET_LIMITS << true << QByteArray("000,") << 7;
  QTest::newRow("limits unanswered") << LINE_REQ_LIMITS << false << QByteArray() << 1;
  QTest::newRow("status decodes") << LINE_REQ_STATUS << true << QByteArray("7FFFFFFFFFFF03001500") << 0;
}

// The record's communication-error flag follows the request it came with, whatever its kind;
// 7 stands for "left as it was".
void tst_WevoDoc::notificationMarksCommError()
{
  QFETCH(int, type);
  QFETCH(bool, readSucceeded);
  QFETCH(QByteArray, reply);
  QFETCH(int, commError);
  CDocFixture f;
  f.Configure(5, SCALE_CONFIGURED);
  CScale* pScale = f.doc.GetScale(5);
  // 7 is neither 0 nor 1, so a flag that was left alone can be told from one that was written.
  pScale->m_bCommError = 7;

  auto pRequest = std::make_unique<CLineRequest>(type, 5, QByteArray("x"), type == LINE_REQ_STATUS, pScale);
  pRequest->m_strReply = reply;
  // Decoding comes before the notification, so the document receives a finished request. The flag
  // is checked after both steps, whichever of them sets it.
  pRequest->DecodeReply(readSucceeded);
  f.doc.OnLineNotification(DOC_NOTIFY_BASE + type, std::move(pRequest));

  QCOMPARE(pScale->m_bCommError, commError);
}

void tst_WevoDoc::notificationThroughSink()
{
  CDocFixture f;
  // Accepting the sheet without changing its values lets OnNewDocument succeed while the line
  // stays off-line.
  f.dialogs.m_fnSheet = [](int, CSerialPageValues&) { return true; };
  QVERIFY(f.doc.OnNewDocument());
  f.doc.SetTerminalView(&f.terminal);
  QVERIFY(f.doc.GetSink());
  QVERIFY(f.doc.GetSink()->IsTimerActive());

  for (const char* pszReply : {"first", "second"}) {
    auto pRequest = std::make_unique<CLineRequest>(LINE_REQ_LISTEN, 0, QByteArray(), false, nullptr);
    pRequest->m_strReply = pszReply;
    // postEvent takes ownership of the event, which must therefore be on the heap, and merely
    // queues it. The terminal stays empty until sendPostedEvents delivers the events, in the order
    // they were posted.
    QCoreApplication::postEvent(f.doc.GetSink(), new CLineCompletionEvent(std::move(pRequest)));
  }
  QVERIFY(f.terminal.m_texts.isEmpty());
  QCoreApplication::sendPostedEvents(f.doc.GetSink());
  QCOMPARE(f.terminal.m_texts, (QStringList{"first", "second"}));
}

void tst_WevoDoc::closingHandlesPostedNotifications()
{
  CDocFixture f;
  f.dialogs.m_fnSheet = [](int, CSerialPageValues&) { return true; };
  QVERIFY(f.doc.OnNewDocument());
  f.doc.SetTerminalView(&f.terminal);
  f.Configure(5, SCALE_CONFIGURED);
  f.doc.SyncScaleViews();
  CRecordingOutput* pOutput = f.AddMeasurement(QStringLiteral("m"));

  int nDestroyed = 0;
  const QList<qint32> types{LINE_REQ_PRINTOUT, LINE_REQ_STATUS, LINE_REQ_LIMITS, LINE_REQ_COMMAND,
                            LINE_REQ_LISTEN};
  for (qint32 nType : types) {
    auto pRequest = std::make_unique<CCountedRequest>(nType, &nDestroyed);
    // The five requests carry the same printout text, yet just the printout request may turn it
    // into a reading.
    pRequest->m_strReply = PrintoutLine("1.00", 'G');
    QCoreApplication::postEvent(f.doc.GetSink(), new CLineCompletionEvent(std::move(pRequest)));
  }
  CFakeScaleView* pView = CFakeViewFactory::ViewOf(f.doc, 5);
  // Nothing has been delivered yet, so whatever is counted after closing was handled by the close
  // itself. The view is destroyed by then and pView must not be used again.
  QVERIFY(pView->m_hints.isEmpty());
  const int nDestroyedViews = f.factory.m_log.m_nDestroyed;

  // Finished exchanges still waiting for the event loop are handled before the document closes:
  // the printout reaches the measurement, the traffic the terminal.
  f.doc.OnCloseDocument();
  QCOMPARE(nDestroyed, types.size());
  QCOMPARE(pOutput->m_writes.size(), 1);
  // The command adds its frame and its reply, the listen request its reply: 2 + 1 = 3 texts.
  QCOMPARE(f.terminal.m_texts.size(), 3);
  QCOMPARE(f.factory.m_log.m_nDestroyed, nDestroyedViews + 1);
  QCOMPARE(f.doc.GetScale(5)->m_pView, nullptr);
  QVERIFY(!f.doc.GetSink());

  // Anything arriving later is only deleted.
  f.doc.OnLineNotification(DOC_NOTIFY_BASE + LINE_REQ_LISTEN,
                           std::make_unique<CCountedRequest>(LINE_REQ_LISTEN, &nDestroyed));
  // Five posted requests and the late one make 6 deletions, while the terminal keeps its 3 texts.
  QCOMPARE(nDestroyed, types.size() + 1);
  QCOMPARE(f.terminal.m_texts.size(), 3);
  f.doc.PollScale(5);
  QCOMPARE(f.doc.GetLine().GetQueueCount(), 0);
}

void tst_WevoDoc::pollingOffline()
{
  CDocFixture f;
  f.Configure(5, SCALE_CONFIGURED);
  QVERIFY(!f.doc.GetLine().IsOnline());
  // Polling, the listen timer and a command each try to queue a request; off-line they must leave
  // the queue empty, and the command reports 0.
  f.doc.PollScale(5);
  f.doc.OnTimer(DOC_TIMER_LISTEN);
  QCOMPARE(f.doc.SendScaleCommand(5, QStringLiteral("VB0")), 0);
  QCOMPARE(f.doc.GetLine().GetQueueCount(), 0);
}

void tst_WevoDoc::feedReadingOrder()
{
  CDocFixture f;
  f.Configure(7, SCALE_CONFIGURED, QStringLiteral("Bin"));
  CRecordingOutput* pA = f.AddMeasurement(QStringLiteral("a"));
  CRecordingOutput* pB = f.AddMeasurement(QStringLiteral("b"));

  CWeightValue tare = Kg(2);
  tare.m_bValid = 0;
  // The arguments come as gross, tare, net, but the written line has gross, net, tare: 10, an
  // invalid tare and 8 become "10|8|-". Address 8 has no name, so its name column is empty.
  f.doc.FeedReading(7, Kg(10), tare, Kg(8));
  f.doc.FeedReading(8, Kg(11), Kg(3), Kg(8));
  // Gross, net, tare; the extra map is shared within one record and fresh for the next.
  QCOMPARE(pA->m_writes, (QStringList{"7|Bin|10|8|-|1|\n", "8||11|8|3|2|\n"}));
  // Measurement a runs before b, so b finds the entry a left in the extra map. The second line
  // shows "a;" once, not twice, because the map starts empty for each reading.
  QCOMPARE(pB->m_writes, (QStringList{"7|Bin|10|8|-|1|a;\n", "8||11|8|3|2|a;\n"}));
}

void tst_WevoDoc::scaleViews()
{
  CDocFixture f;
  f.Configure(3, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY);
  f.Configure(4, SCALE_CONFIGURED);
  f.Configure(9, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY);
  f.Configure(12, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY);
  f.Configure(20, 0, QStringLiteral("free, named"));
  f.doc.GetScale(9)->m_ptFrame = QPoint(120, 40);
  // Views are made in address order, 3, 4, 9, 12, so the fourth attempt is the one for address 12.
  // The failure must not stop the sync or change the flags of that record.
  f.factory.m_failAt = {4}; // the view of address 12 cannot be made

  f.doc.SyncScaleViews();
  QCOMPARE(f.factory.m_log.m_nCreated, 3);
  CFakeScaleView* p3 = CFakeViewFactory::ViewOf(f.doc, 3);
  CFakeScaleView* p4 = CFakeViewFactory::ViewOf(f.doc, 4);
  CFakeScaleView* p9 = CFakeViewFactory::ViewOf(f.doc, 9);
  QVERIFY(p3 && p4 && p9);
  QCOMPARE(f.doc.GetScale(12)->m_pView, nullptr);
  QCOMPARE(f.doc.GetScale(12)->m_nFlags, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY);
  QCOMPARE(f.doc.GetScale(20)->m_pView, nullptr);
  QCOMPARE(p3->m_nAddress, 3);
  // A new view is told the line state once, when it is made.
  QCOMPARE(p3->m_onlineCalls, QList<bool>{false});
  QVERIFY(p3->m_bShown && !p4->m_bShown && p9->m_bShown);
  QCOMPARE(p3->m_nTitleUpdates, 1);
  QCOMPARE(p4->m_nTitleUpdates, 0);
  // The frame of address 3 is still at (0, 0), so its view is not moved; address 9 has a stored
  // position and is moved there once.
  QVERIFY(p3->m_moves.isEmpty());
  QCOMPARE(p9->m_moves, QList<QPoint>{QPoint(120, 40)});

  f.doc.SetViewsOnline(true);
  QVERIFY(p3->m_bOnline && p4->m_bOnline && p9->m_bOnline);

  // Hidden with its close box, then shown again: the same view, not marked modified. Address 12
  // is tried again and now gets its view.
  QCOMPARE(f.doc.ShowScaleDisplay(3, false), 1);
  QVERIFY(!p3->m_bShown);
  QCOMPARE(f.doc.GetScale(3)->m_nFlags, SCALE_CONFIGURED);
  // The flag is set directly in the record, so it is the sync that has to bring the hidden view
  // back without making a new one.
  f.doc.GetScale(3)->m_nFlags |= SCALE_SHOW_DISPLAY;
  f.doc.SyncScaleViews();
  QCOMPARE(CFakeViewFactory::ViewOf(f.doc, 3), p3);
  QVERIFY(p3->m_bShown);
  QVERIFY(!f.doc.IsModified());
  QVERIFY(f.doc.GetScale(12)->m_pView);
  QCOMPARE(f.factory.m_log.m_nCreated, 4);

  // Freeing address 4 destroys its view after every view was told.
  f.doc.GetScale(4)->m_nFlags = 0;
  f.doc.SyncScaleViews();
  QCOMPARE(f.doc.GetScale(4)->m_pView, nullptr);
  QCOMPARE(f.factory.m_log.m_nDestroyed, 1);
  QCOMPARE(p3->m_closedAddresses, QList<int>{4});
  QCOMPARE(p9->m_closedAddresses, QList<int>{4});
  QCOMPARE(f.factory.m_log.m_nCreated, 4);

  // Closing destroys the remaining three views, which brings the count to 4 destroyed out of 4
  // created.
  f.doc.OnCloseDocument();
  QCOMPARE(f.factory.m_log.m_nDestroyed, f.factory.m_log.m_nCreated);
}

void tst_WevoDoc::moveScaleView()
{
  CDocFixture f;
  f.Configure(5, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY, QStringLiteral("Five"));
  f.Configure(12, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY, QStringLiteral("Twelve"));
  f.doc.SyncScaleViews();
  CFakeScaleView* pFive = CFakeViewFactory::ViewOf(f.doc, 5);
  // 12 was removed on the page, its view not yet destroyed; then 05 moves to 12.
  f.Configure(12, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY, QStringLiteral("Five"));
  QVERIFY(f.doc.MoveScaleView(5, 12));
  f.Configure(5, 0);
  QCOMPARE(f.factory.m_log.m_nDestroyed, 1);
  QCOMPARE(pFive->m_closedAddresses, QList<int>{12});
  QCOMPARE(CFakeViewFactory::ViewOf(f.doc, 12), pFive);
  QCOMPARE(pFive->m_nAddress, 12);
  // The old record must give up its pointer, otherwise two records would share one view and
  // freeing either would destroy it for both.
  QVERIFY(!f.doc.GetScale(5)->m_pView);

  // The sequence that destroyed the moved view under 12's record: 05 configured again, then sync.
  f.Configure(5, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY);
  f.doc.SyncScaleViews();
  // Two views from the first sync plus a new one for 05 make 3; the moved view stays with address
  // 12.
  QCOMPARE(f.factory.m_log.m_nCreated, 3);
  QCOMPARE(f.factory.m_log.m_nDestroyed, 1);
  QCOMPARE(CFakeViewFactory::ViewOf(f.doc, 12), pFive);
  QVERIFY(CFakeViewFactory::ViewOf(f.doc, 5) != pFive);
  QCOMPARE(CFakeViewFactory::ViewOf(f.doc, 5)->m_nAddress, 5);
  f.doc.CloseScaleView(12);
  QCOMPARE(f.factory.m_log.m_nDestroyed, 2);

  // Moving to the same address, from 0 or to 100 is refused before anything changes. In the second
  // call address 5 is the target, so its view must survive a refused move as well.
  QVERIFY(!f.doc.MoveScaleView(5, 5));
  QVERIFY(!f.doc.MoveScaleView(0, 5));
  QVERIFY(!f.doc.MoveScaleView(5, 100));
  QVERIFY(f.doc.GetScale(5)->m_pView);
}

void tst_WevoDoc::directCommandOffline()
{
  CDocFixture f;
  // The user gets the error at once: no command dialog opens and no request is queued.
  QCOMPARE(f.doc.SendDirectCommand(QStringLiteral("VB1")), 0);
  QCOMPARE(f.prompt.m_calls.size(), 1);
  QCOMPARE(f.prompt.m_calls[0].m_strText, QStringLiteral("Error accessing communication line: not on-line."));
  QCOMPARE(f.prompt.m_calls[0].m_nIcon, int(PROMPT_ICON_STOP));
  QVERIFY(f.dialogs.m_commandsShown.isEmpty());
  QCOMPARE(f.doc.GetLine().GetQueueCount(), 0);
}

void tst_WevoDoc::outputs()
{
  CDocFixture f;
  auto* pFirst = new CRecordingOutput(QStringLiteral("first"));
  // The -1 makes this output fail to open.
  auto* pSecond = new CRecordingOutput(QStringLiteral("second"), -1);
  auto* pThird = new CRecordingOutput(QStringLiteral("third"));
  for (COutput* pOutput :
       {static_cast<COutput*>(pFirst), static_cast<COutput*>(pSecond), static_cast<COutput*>(pThird)})
    f.doc.GetOutputs().Add(pOutput);

  // A failed output does not stop the others from being opened: three attempts, two successes and
  // one prompt naming the culprit. Closing then covers all three, the failed one included.
  QCOMPARE(f.doc.OpenOutputs(), 2);
  QCOMPARE(f.prompt.Texts(), QStringList{"Error initializing output: second"});
  QCOMPARE(pFirst->m_nOpens + pSecond->m_nOpens + pThird->m_nOpens, 3);
  QCOMPARE(f.doc.CloseOutputs(), 3);
  QCOMPARE(pFirst->m_nCloses + pSecond->m_nCloses + pThird->m_nCloses, 3);

  QCOMPARE(f.doc.FindOutput(QStringLiteral("second")), pSecond);
  // Names are case-sensitive, and writing to a name that is not found gives -1.
  QCOMPARE(f.doc.FindOutput(QStringLiteral("Second")), nullptr);
  QCOMPARE(f.doc.WriteOutput(QStringLiteral("Third"), "x", 1), -1);
  QCOMPARE(f.doc.WriteOutput(QStringLiteral("third"), "abc", 3), 0);
  QCOMPARE(pThird->m_writes, QStringList{"abc"});
  QVERIFY(pFirst->m_writes.isEmpty() && pSecond->m_writes.isEmpty());

  QStringList names;
  // GetNextOutputName moves the position on and makes it negative after the last output, so the
  // loop needs no step of its own. The names are sorted so that the check does not depend on the
  // map's order.
  for (qsizetype nPosition = f.doc.GetFirstOutputPosition(); nPosition >= 0;)
    names << f.doc.GetNextOutputName(nPosition);
  names.sort();
  QCOMPARE(names, (QStringList{"first", "second", "third"}));
}

void tst_WevoDoc::leaderHost()
{
  CDocFixture f;
  CRecordingOutput* pOutput = f.AddMeasurement(QStringLiteral("m"));
  f.doc.GetOutputs().Add(new CRecordingOutput(QStringLiteral("log")));
  CMeasurement* pMeasurement = f.doc.GetMeasurements().Find(QStringLiteral("m"));
  // The leader reaches the document through this pointer, so it has to be set before Configure is
  // called.
  QCOMPARE(pMeasurement->m_pHost, &f.doc.GetHost());
  QVERIFY(!f.doc.IsModified());
  QSignalSpy modified(&f.doc, &CWevoDoc::ModifiedChanged);

  // Off-line the limits are not queued: the leader sees 0.
  QCOMPARE(pMeasurement->Configure(), 0);
  QVERIFY(f.doc.IsModified());
  QCOMPARE(modified.size(), 1);
  QCOMPARE(pOutput->m_writes, QStringList{"log,m\n"});
  QCOMPARE(f.doc.GetHost().WriteOutput(QStringLiteral("M"), "x", 1), -1);
  // Null limits must be accepted here; off-line the result is 0 as well.
  QCOMPARE(f.doc.GetHost().SendLimits(1, nullptr, nullptr, nullptr), 0);
}

// answers holds one reply for each prompt about a port that failed to open, and sheetResults one
// outcome for each run of the sheet. Declining the retry still accepts the settings and leaves the
// line off-line.
void tst_WevoDoc::settings_data()
{
  QTest::addColumn<QString>("port");
  QTest::addColumn<bool>("goOnline");
  QTest::addColumn<QList<int>>("answers");
  QTest::addColumn<QList<bool>>("sheetResults");
  QTest::addColumn<int>("result");
  QTest::addColumn<int>("prompts");
  QTest::addColumn<bool>("viewsMade");

  const QList<int> none;
  QTest::newRow("cancelled") << "/dev/null-wevo" << false << none << QList<bool>{false}
                             << int(DOC_SETTINGS_CANCELLED) << 0 << false;
  QTest::newRow("accepted off-line") << "/dev/null-wevo" << false << none << QList<bool>{true}
                                     << int(DOC_SETTINGS_ACCEPTED) << 0 << true;
  QTest::newRow("port fails, no retry") << "/nonexistent/tty" << true << QList<int>{PROMPT_ANSWER_NO}
                                        << QList<bool>{true} << int(DOC_SETTINGS_ACCEPTED) << 1 << true;
  // The first sheet is accepted, the port fails and the user asks for a retry; cancelling the
  // second sheet then cancels the whole change, so no views are made.
  QTest::newRow("port fails, retry, then cancel")
      << "/nonexistent/tty" << true << QList<int>{PROMPT_ANSWER_YES} << QList<bool>{true, false}
      << int(DOC_SETTINGS_CANCELLED) << 1 << false;
  QTest::newRow("port fails twice") << "/nonexistent/tty" << true
                                    << QList<int>{PROMPT_ANSWER_YES, PROMPT_ANSWER_NO}
                                    << QList<bool>{true, true} << int(DOC_SETTINGS_ACCEPTED) << 2 << true;
}

void tst_WevoDoc::settings()
{
  QFETCH(QString, port);
  QFETCH(bool, goOnline);
  QFETCH(QList<int>, answers);
  QFETCH(QList<bool>, sheetResults);
  QFETCH(int, result);
  QFETCH(int, prompts);
  QFETCH(bool, viewsMade);
  CDocFixture f;
  auto* pOutput = new CRecordingOutput(QStringLiteral("out"));
  f.doc.GetOutputs().Add(pOutput);
  // Clears the mark left by adding the output, so that the final check reflects the sheet alone.
  f.doc.GetOutputs().SetModified(false);
  f.prompt.m_answers = answers;
  CSerialPageValues shown;
  f.dialogs.m_fnSheet = [&](int nRun, CSerialPageValues& values) {
    if (nRun == 1) {
      // Keeps the values the sheet opened with, to compare them with the defaults after the run.
      shown = values;
      values.m_strPortName = port;
      values.m_nBaudRate = 19200;
      values.m_nParity = 2;
      values.m_nReplyTimeout = 120;
      values.m_nEolDelay = 30;
      values.m_bGoOnline = goOnline;
      // The Scales page edits the table directly.
      f.doc.GetScale(2)->m_nFlags = SCALE_CONFIGURED;
      f.doc.GetScaleTable().SetModified(1);
    } else {
      // A retry shows the values as the user left them.
      if (values.m_strPortName != port)
        return false;
    }
    // value() gives false past the end of the list, so an unexpected extra run cancels the sheet
    // instead of looping on; the count of runs then fails the test.
    return sheetResults.value(nRun - 1);
  };

  QCOMPARE(f.doc.OnSettings(), result);
  QCOMPARE(shown.m_strPortName, QStringLiteral("COM1"));
  QCOMPARE(shown.m_nBaudRate, 9600u);
  QVERIFY(!shown.m_bGoOnline);
  QCOMPARE(f.dialogs.m_nSheetRuns, sheetResults.size());
  QCOMPARE(f.prompt.m_calls.size(), prompts);
  for (const CPromptCall& call : std::as_const(f.prompt.m_calls)) {
    // The described question, and under it the path with the system's reason.
    QCOMPARE(call.m_strText, QStringLiteral("Error initalizing serial port! Retry?\n") + port +
                                 QStringLiteral(": No such file or directory"));
    QCOMPARE(call.m_nButtons, int(PROMPT_BUTTONS_YES_NO));
  }
  QVERIFY(!f.doc.GetLine().IsOnline());
  // The outputs are closed once per OnSettings call, even when the sheet runs twice.
  QCOMPARE(pOutput->m_nCloses, 1);
  // The document was off-line: its outputs stay closed whether the sheet was accepted or not.
  QCOMPARE(pOutput->m_nOpens, 0);
  // The sheet has already written address 2 into the table, but its view is made only on
  // acceptance.
  QCOMPARE(f.doc.GetScale(2)->m_pView != nullptr, viewsMade);
  // The sheet has also set the table's modified flag by then, so cancelling must still leave the
  // document unmodified.
  QCOMPARE(f.doc.IsModified(), result == DOC_SETTINGS_ACCEPTED);
  // A cancelled sheet, also one run again after a failed "Go on-line", leaves the old settings.
  if (result == DOC_SETTINGS_ACCEPTED) {
    QCOMPARE(f.doc.GetLine().GetPortName(), port);
    QCOMPARE(f.doc.GetLine().GetBaudRate(), 19200u);
    QCOMPARE(f.doc.GetLine().GetParity(), quint8(2));
    QCOMPARE(f.doc.GetLine().GetDataBits(), quint8(7));
    QCOMPARE(f.doc.GetLine().GetReplyTimeout(), 120u);
    QCOMPARE(f.doc.GetLine().GetEolDelay(), 30u);
  } else {
    QCOMPARE(f.doc.GetLine().GetPortName(), QStringLiteral("COM1"));
  }
}

void tst_WevoDoc::newDocument()
{
  CDocFixture f;
  // Cancelling the settings sheet of a new document makes OnNewDocument fail.
  f.dialogs.m_fnSheet = [](int, CSerialPageValues&) { return false; };
  QVERIFY(!f.doc.OnNewDocument());

  // Built without leader patterns and without any fakes, so OnNewDocument has to cope with no
  // dialogs being set. The braces matter: with empty parentheses the line would declare a
  // function.
  CWevoDoc bare(QStringList{});
  QVERIFY(!bare.OnNewDocument());
  QCOMPARE(bare.GetLeaders().GetCount(), 0);
}

QTEST_GUILESS_MAIN(tst_WevoDoc)
#include "tst_wevodoc.moc"
