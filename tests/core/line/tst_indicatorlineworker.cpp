// The request queue and the worker thread, against simulated indicators on a pty.
#include "core/doc/Scale.h"
#include "core/line/IndicatorLine.h"
#include "core/line/SerialPort.h"
#include "sim/SimBus.h"
#include "tests/core/line/PtyPeer.h"
#include "tests/support/CompletionRecorder.h"
#include "tests/support/FakeSysfs.h"

#include <QTemporaryDir>
#include <QTest>
#include <ctime>

namespace {

// Upper bound for the waits on a condition. They return as soon as the condition holds, so a large
// value costs time only when a test fails.
constexpr int WAIT_MS = 10000;

} // namespace

// Test data columns hold their values by metatype, so the enum has to be known as one.
Q_DECLARE_METATYPE(LineTiming)

class TestIndicatorLineWorker : public QObject
{
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void pollRoundIsHandedOverInOrder();
  void framingOnTheWire_data();
  void framingOnTheWire();
  void duplicatePollsAreSuppressed_data();
  void duplicatePollsAreSuppressed();
  void fastRoundStartsOnceTheLastIsServed_data();
  void fastRoundStartsOnceTheLastIsServed();
  void offLineQueuesOnlyCommands();
  void workerEndsWhenIdleAndRestarts();
  void closeDuringExchange();
  void clearQueueDuringExchange();
  void commErrorSetAndCleared_data();
  void commErrorSetAndCleared();
  void lateReplyIsTakenByTheNextRead();
  void garbageNeverStallsTheQueue();
  void vanishedDeviceFailsRequestsCalmly_data();
  void vanishedDeviceFailsRequestsCalmly();
  void lineRecoversWhenTheDeviceReturns();
  void setLimitsReachTheIndicator();

private:
  // Puts the line on-line on the bus, with short waits so that the tests run quickly.
  void GoOnline(quint32 nReplyTimeout = 100);
  // Waits until the worker has taken everything queued and the bus has seen nRequests requests.
  void WaitUntilInExchange(int nRequests);
  // A column of the two timings, for behaviour that must not depend on the timing.
  static void AddTimingRows();

  std::unique_ptr<CSimBus> m_pBus;
  std::unique_ptr<CIndicatorLine> m_pLine;
  std::unique_ptr<CCompletionRecorder> m_pRecorder;
  // Queued requests and completions carry the addresses of these two records. They therefore have
  // to outlive the line and the recorder, and init resets them by assignment instead of creating
  // new ones.
  CScale m_scale5;
  CScale m_scale6;
};

// Runs before each test function and each data row. It leaves the line closed, so that a test can
// choose the timing before GoOnline or check how a closed line behaves.
void TestIndicatorLineWorker::init()
{
  m_pBus = std::make_unique<CSimBus>();
  QVERIFY(m_pBus->OpenPty());
  QVERIFY(m_pBus->AddIndicator(5));
  QVERIFY(m_pBus->AddIndicator(6));
  m_pLine = std::make_unique<CIndicatorLine>();
  m_pRecorder = std::make_unique<CCompletionRecorder>();
  m_pLine->SetNotifyWnd(m_pRecorder.get());
  m_scale5 = CScale();
  m_scale6 = CScale();
}

// The order matters: the line goes first because its worker uses the pty and posts to the
// recorder, then the recorder, and the bus last.
void TestIndicatorLineWorker::cleanup()
{
  m_pLine.reset();
  // Completions still posted go with their receiver.
  m_pRecorder.reset();
  m_pBus.reset();
}

// A failing QVERIFY leaves this helper but not the calling test, which then goes on with a line
// that may be closed and reports follow-on failures.
void TestIndicatorLineWorker::GoOnline(quint32 nReplyTimeout)
{
  QVERIFY(m_pLine->SetPortName(m_pBus->SlavePath()));
  QVERIFY(m_pLine->SetReplyTimeout(nReplyTimeout));
  QVERIFY(m_pLine->SetEolDelay(20));
  QVERIFY(m_pLine->OpenPort());
}

// Both conditions are needed. An empty queue shows that the worker has taken the last request, but
// not yet that it was sent; the bus having seen it shows that the exchange is under way. Requests
// on the bus count from 0, hence nRequests - 1: for the first request it waits for index 0.
void TestIndicatorLineWorker::WaitUntilInExchange(int nRequests)
{
  QTRY_COMPARE_WITH_TIMEOUT(m_pLine->GetQueueCount(), 0, WAIT_MS);
  QVERIFY(m_pBus->WaitForRequest(nRequests - 1, WAIT_MS));
}

// Called from a _data function; the test then runs once for each timing, with its own init and
// cleanup.
void TestIndicatorLineWorker::AddTimingRows()
{
  QTest::addColumn<LineTiming>("timing");
  QTest::newRow("described") << LINE_TIMING_DESCRIBED;
  QTest::newRow("fast") << LINE_TIMING_FAST;
}

void TestIndicatorLineWorker::pollRoundIsHandedOverInOrder()
{
  QVERIFY(m_pBus->SetLoad(5, 12.5));
  QVERIFY(m_pBus->SetLimits(5, 10.0, 20.0));
  GoOnline();
  // The call that sets an idle worker going answers true. The two after it answer false although
  // they do queue, because the worker is already running.
  QVERIFY(m_pLine->QueuePrintoutQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueueStatusQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueueLimitsQuery(5, &m_scale5));
  // Completions are posted events. The macro runs the event loop while it waits, and without that
  // none would reach the recorder.
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 3, WAIT_MS);

  QCOMPARE(m_pRecorder->Arrival(0).nNotifyId, 1093);
  QCOMPARE(m_pRecorder->Arrival(1).nNotifyId, 1091);
  QCOMPARE(m_pRecorder->Arrival(2).nNotifyId, 1092);
  const std::vector<CSimRequest> requests = m_pBus->Requests();
  QCOMPARE(requests.size(), size_t(3));
  QCOMPARE(requests[0].m_raw, QByteArray("\x01"
                                         "05Y\r\n"));
  QCOMPARE(requests[1].m_raw, QByteArray("\x01"
                                         "05?S\r\n"));
  QCOMPARE(requests[2].m_raw, QByteArray("\x01"
                                         "05?I\r\n"));

  // The worker decoded into the request; the record changed only when the receiver applied it.
  const CLineRequest& status = m_pRecorder->Request(1);
  // A status reply keeps its CR LF, whereas the limits reply below equals the bare string: the
  // framed read has removed the framing.
  QCOMPARE(status.m_strReply, m_pBus->StatusString(5) + "\r\n");
  // The recorder notes the display before it applies the request. Empty at that moment, it shows
  // that the worker had not written to the record from its own thread.
  QVERIFY(m_pRecorder->Arrival(1).strDisplayBefore.isEmpty());
  QVERIFY(!status.GetDecoded().m_strDisplay.isEmpty());
  QCOMPARE(m_scale5.m_strDisplay, status.GetDecoded().m_strDisplay);
  QVERIFY(m_scale5.m_bKg != 0);
  QCOMPARE(m_scale5.m_bCommError, 0);

  const CLineRequest& limits = m_pRecorder->Request(2);
  QCOMPARE(limits.m_strReply, m_pBus->LimitsString(5));
  QCOMPARE(limits.GetDecodeResult(), 0);
  QVERIFY(m_scale5.m_under.m_bValid && m_scale5.m_over.m_bValid);
  QCOMPARE(m_scale5.m_under.m_dKg, 10.0);
  QCOMPARE(m_scale5.m_over.m_dKg, 20.0);
  QCOMPARE(m_scale5.m_nLimitDecimals, 2);
  // The indicator at 6 was not polled, so its record must still be as init left it.
  QVERIFY(m_scale6.m_strDisplay.isEmpty());
}

void TestIndicatorLineWorker::framingOnTheWire_data()
{
  QTest::addColumn<int>("address");
  QTest::addColumn<QString>("command");
  // The frame is what the request keeps; the wire column is what the bus receives, after trimming
  // and with CR LF added.
  QTest::addColumn<QByteArray>("frame");
  QTest::addColumn<QByteArray>("wire");
  // Address 7 becomes the two digits 07 behind the \x01. The literals are split there because the
  // digits would otherwise belong to the hex escape.
  QTest::newRow("address 7") << 7 << "VB2"
                             << QByteArray("\x01"
                                           "07VB2")
                             << QByteArray("\x01"
                                           "07VB2\r\n");
  QTest::newRow("address 0") << 0 << "?S"
                             << QByteArray("\x01"
                                           "00?S")
                             << QByteArray("\x01"
                                           "00?S\r\n");
  QTest::newRow("address 42") << 42 << "Y"
                              << QByteArray("\x01"
                                            "42Y")
                              << QByteArray("\x01"
                                            "42Y\r\n");
  // A negative address gives no prefix at all, so the blanks stand at both ends of the frame: " ab
  // " goes out as "ab" and CR LF.
  QTest::newRow("no address: trimmed both ends")
      << -1 << " ab " << QByteArray(" ab ") << QByteArray("ab\r\n");
  // Here the prefix stands in front of the first blank and shields it from the trimming, so "03 ab
  // " loses the last blank only.
  QTest::newRow("address 3: only trailing blanks go") << 3 << " ab "
                                                      << QByteArray("\x01"
                                                                    "03 ab ")
                                                      << QByteArray("\x01"
                                                                    "03 ab\r\n");
}

void TestIndicatorLineWorker::framingOnTheWire()
{
  QFETCH(int, address);
  QFETCH(QString, command);
  QFETCH(QByteArray, frame);
  QFETCH(QByteArray, wire);
  GoOnline();
  // The bus has indicators 5 and 6 only, and no row addresses one of them. The command must still
  // be sent, and it must still end in a completion.
  QVERIFY(m_pLine->QueueCommand(address, command));
  const std::optional<CSimRequest> received = m_pBus->WaitForRequest(0, WAIT_MS);
  QVERIFY(received);
  QCOMPARE(received->m_raw, wire);
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 1, WAIT_MS);
  QCOMPARE(m_pRecorder->Arrival(0).nNotifyId, 1057);
  QCOMPARE(m_pRecorder->Request(0).m_strFrame, frame);
}

void TestIndicatorLineWorker::duplicatePollsAreSuppressed_data()
{
  AddTimingRows();
}

void TestIndicatorLineWorker::duplicatePollsAreSuppressed()
{
  QFETCH(LineTiming, timing);
  m_pLine->SetTiming(timing);
  GoOnline(1000);
  // Unanswered, the key command keeps the worker in its exchange for the whole reply timeout in
  // either timing.
  CSimFaults silent;
  silent.m_bSilent = true;
  QVERIFY(m_pBus->SetFaults(5, silent));
  QVERIFY(m_pLine->QueueCommand(5, QStringLiteral("VB0")));
  WaitUntilInExchange(1);
  // The worker is busy with the key command: everything below waits in the queue.
  QVERIFY(!m_pLine->QueueStatusQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueueStatusQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueueLimitsQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueueStatusQuery(6, &m_scale6));
  QVERIFY(!m_pLine->QueuePrintoutQuery(6, &m_scale6));
  QVERIFY(!m_pLine->QueuePrintoutQuery(6, &m_scale6));
  QVERIFY(!m_pLine->QueueCommand(5, QStringLiteral("VB2")));
  QVERIFY(!m_pLine->QueueCommand(5, QStringLiteral("VB2")));
  QVERIFY(!m_pLine->QueueListen());
  QVERIFY(!m_pLine->QueueListen());
  QCOMPARE(m_pLine->GetQueueCount(), 8);

  QVERIFY(m_pBus->SetFaults(5, CSimFaults()));
  // Room for a simulator that a busy machine schedules late: a reply after the timeout would come
  // as one more, late, completion.
  m_pLine->SetReplyTimeout(200);
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 9, WAIT_MS);
  const QList<int> expected = {1057, 1091, 1092, 1091, 1093, 1057, 1057, 1094, 1094};
  QList<int> ids;
  for (int i = 0; i < m_pRecorder->Count(); ++i)
    ids << m_pRecorder->Arrival(i).nNotifyId;
  QCOMPARE(ids, expected);
  // Listening sends nothing; the bus saw the seven others.
  QCOMPARE(m_pBus->RequestCount(), 7);
}

void TestIndicatorLineWorker::fastRoundStartsOnceTheLastIsServed_data()
{
  QTest::addColumn<LineTiming>("timing");
  // The requests waiting after a second polling round was asked for while the first one's printout
  // query is in flight: the described timing keeps only the rule against a duplicate of a waiting
  // poll and queues the new printout query; the fast one starts no round before the last is served.
  QTest::addColumn<int>("nWaiting");
  // Three are the first round's status and limits queries and the new printout query; two are the
  // first round's alone. The second status and limits queries are duplicates of waiting ones in
  // either timing.
  QTest::newRow("described") << LINE_TIMING_DESCRIBED << 3;
  QTest::newRow("fast") << LINE_TIMING_FAST << 2;
}

void TestIndicatorLineWorker::fastRoundStartsOnceTheLastIsServed()
{
  QFETCH(LineTiming, timing);
  QFETCH(int, nWaiting);
  m_pLine->SetTiming(timing);
  GoOnline(1000);
  // Unanswered, the printout query keeps the worker in its exchange for the whole reply timeout.
  CSimFaults silent;
  silent.m_bSilent = true;
  QVERIFY(m_pBus->SetFaults(5, silent));
  QVERIFY(m_pLine->QueuePrintoutQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueueStatusQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueueLimitsQuery(5, &m_scale5));
  // WaitUntilInExchange would not do here: it waits for an empty queue, and the status and limits
  // queries stay in it for as long as the printout query is unanswered.
  QVERIFY(m_pBus->WaitForRequest(0, WAIT_MS));
  QCOMPARE(m_pLine->GetQueueCount(), 2);
  m_pLine->QueuePrintoutQuery(5, &m_scale5);
  m_pLine->QueueStatusQuery(5, &m_scale5);
  m_pLine->QueueLimitsQuery(5, &m_scale5);
  QCOMPARE(m_pLine->GetQueueCount(), nWaiting);
}

// Polls, listens and new limits are refused while the port is closed, but an operator-style
// command is kept until the line is open.
void TestIndicatorLineWorker::offLineQueuesOnlyCommands()
{
  QVERIFY(!m_pLine->QueueStatusQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueueLimitsQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueuePrintoutQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueueListen());
  QVERIFY(!m_pLine->QueueSetLimits(5, &m_scale5, CWeightValue(), CWeightValue(), CWeightValue()));
  QCOMPARE(m_pLine->GetQueueCount(), 0);
  m_pLine->QueueCommand(5, QStringLiteral("VB1"));
  QCOMPARE(m_pLine->GetQueueCount(), 1);
  // A worker that finds the line closed has to end and leave the command where it is, instead of
  // waiting for the port or throwing the command away.
  QTRY_VERIFY_WITH_TIMEOUT(!m_pLine->IsWorkerRunning(), WAIT_MS);
  QCOMPARE(m_pLine->GetQueueCount(), 1);

  // The waiting command goes out with the next queue operation once on-line.
  GoOnline();
  // Opening the port does not send the waiting command by itself. This query sets the worker
  // going, hence true, and VB1 goes out first because it was queued first.
  QVERIFY(m_pLine->QueueStatusQuery(5, &m_scale5));
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 2, WAIT_MS);
  QCOMPARE(m_pRecorder->Arrival(0).nNotifyId, 1057);
  QCOMPARE(m_pRecorder->Request(0).m_strFrame, QByteArray("\x01"
                                                          "05VB1"));
}

void TestIndicatorLineWorker::workerEndsWhenIdleAndRestarts()
{
  GoOnline();
  QVERIFY(m_pLine->QueueStatusQuery(5, &m_scale5));
  QVERIFY(m_pLine->IsWorkerRunning());
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 1, WAIT_MS);
  // With nothing left to do the worker ends by itself. The next query must then answer true, as it
  // has to start a new one.
  QTRY_VERIFY_WITH_TIMEOUT(!m_pLine->IsWorkerRunning(), WAIT_MS);
  QVERIFY(m_pLine->QueueLimitsQuery(5, &m_scale5));
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 2, WAIT_MS);
  QCOMPARE(m_pRecorder->Arrival(1).nNotifyId, 1092);
}

void TestIndicatorLineWorker::closeDuringExchange()
{
  // The long reply timeout leaves time to queue another request and close the port while the first
  // exchange is still open.
  GoOnline(2000);
  QVERIFY(m_pLine->QueueStatusQuery(5, &m_scale5));
  WaitUntilInExchange(1);
  QVERIFY(!m_pLine->QueueLimitsQuery(5, &m_scale5));
  // Closing returns after the worker has ended, which is why the checks below need no waiting.
  m_pLine->ClosePort();
  QVERIFY(!m_pLine->IsOnline());
  QVERIFY(!m_pLine->IsWorkerRunning());
  // Delivers whatever may have been posted, so that a count of 0 proves that the broken-off
  // exchange gave no completion.
  QCoreApplication::sendPostedEvents(m_pRecorder.get());
  QCOMPARE(m_pRecorder->Count(), 0);
  // What waited stays queued and goes out when the line is back.
  QCOMPARE(m_pLine->GetQueueCount(), 1);
  QVERIFY(m_pLine->OpenPort());
  m_pLine->SetReplyTimeout(100);
  // The query for 6 starts a new worker, which serves the older limits query for 5 first; hence
  // 1092 before the answer for address 6.
  QVERIFY(m_pLine->QueueStatusQuery(6, &m_scale6));
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 2, WAIT_MS);
  QCOMPARE(m_pRecorder->Arrival(0).nNotifyId, 1092);
  QCOMPARE(m_pRecorder->Request(1).m_nAddress, 6);
}

void TestIndicatorLineWorker::clearQueueDuringExchange()
{
  GoOnline(1000);
  QVERIFY(m_pLine->QueueCommand(5, QStringLiteral("VB3")));
  WaitUntilInExchange(1);
  QVERIFY(!m_pLine->QueueStatusQuery(5, &m_scale5));
  QVERIFY(!m_pLine->QueueCommand(6, QStringLiteral("VB4")));
  // Clearing removes what waits and leaves the request in the exchange alone: VB3 still gets its
  // completion.
  m_pLine->ClearQueue();
  QCOMPARE(m_pLine->GetQueueCount(), 0);
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 1, WAIT_MS);
  QCOMPARE(m_pRecorder->Request(0).m_strFrame, QByteArray("\x01"
                                                          "05VB3"));
  // The requests are counted after the worker has ended, when nothing more can be sent. A count of
  // 1 then proves that neither cleared request reached the bus.
  QTRY_VERIFY_WITH_TIMEOUT(!m_pLine->IsWorkerRunning(), WAIT_MS);
  QCOMPARE(m_pBus->RequestCount(), 1);
}

void TestIndicatorLineWorker::commErrorSetAndCleared_data()
{
  QTest::addColumn<LineTiming>("timing");
  QTest::addColumn<bool>("silent"); // else the reply is cut short
  QTest::addColumn<bool>("limits"); // the failing request: "?I", else "?S"
  // Two timings with four kinds of failure each give eight rows.
  for (const LineTiming eTiming : {LINE_TIMING_DESCRIBED, LINE_TIMING_FAST}) {
    const char* pszTiming = eTiming == LINE_TIMING_FAST ? "fast" : "described";
    QTest::addRow("%s, silent limits", pszTiming) << eTiming << true << true;
    QTest::addRow("%s, silent status", pszTiming) << eTiming << true << false;
    QTest::addRow("%s, cut limits", pszTiming) << eTiming << false << true;
    QTest::addRow("%s, cut status", pszTiming) << eTiming << false << false;
  }
}

// Makes one query fail, checks the flag, then lets the indicator answer again and checks that the
// next good reply clears it.
void TestIndicatorLineWorker::commErrorSetAndCleared()
{
  QFETCH(LineTiming, timing);
  QFETCH(bool, silent);
  QFETCH(bool, limits);
  m_pLine->SetTiming(timing);
  GoOnline();
  CSimFaults faults;
  faults.m_bSilent = silent;
  faults.m_dCutProbability = silent ? 0.0 : 1.0;
  QVERIFY(m_pBus->SetFaults(5, faults));
  if (limits)
    QVERIFY(m_pLine->QueueLimitsQuery(5, &m_scale5));
  else
    QVERIFY(m_pLine->QueueStatusQuery(5, &m_scale5));
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 1, WAIT_MS);
  // A cut limits line never shows the end that the framed read looks for, so nothing is handed
  // over. A cut status reply is kept as far as it came and fails in decoding instead.
  QCOMPARE(m_pRecorder->Request(0).m_strReply.isEmpty(), silent || limits);
  QCOMPARE(m_scale5.m_bCommError, 1);

  QVERIFY(m_pBus->SetFaults(5, CSimFaults()));
  // A cut line that no framed read could take was never the next exchange's: it goes on as the
  // late reply of the exchange that gave up, and the next read succeeds.
  m_pLine->QueueStatusQuery(5, &m_scale5);
  // Waits for two answers and not for two completions, because a late reply adds a completion that
  // does not count as an answer.
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->CountAnswers(), 2, WAIT_MS);
  QCOMPARE(m_scale5.m_bCommError, 0);
  QCOMPARE(m_pRecorder->Request(m_pRecorder->Count() - 1).GetDecodeResult(), 0);
  const bool bCutLine = !silent && limits;
  // After a cut limits line the recorder holds three entries: the failed limits query, its late
  // remainder and the good status query. In the other rows there is no remainder, so two are left.
  QCOMPARE(m_pRecorder->Count(), bCutLine ? 3 : 2);
  if (bCutLine) {
    QVERIFY(m_pRecorder->Request(1).m_bLate);
    QCOMPARE(m_pRecorder->Request(1).m_nType, LINE_REQ_LIMITS);
  }
}

void TestIndicatorLineWorker::lateReplyIsTakenByTheNextRead()
{
  // With 5 ms of reply timeout against a reply held back for 300 ms, the read gives up long before
  // the line arrives.
  GoOnline(5);
  CSimFaults late;
  late.m_nLateMs = 300;
  QVERIFY(m_pBus->SetFaults(5, late));
  QVERIFY(m_pLine->QueueLimitsQuery(5, &m_scale5));
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 1, WAIT_MS);
  QCOMPARE(m_scale5.m_bCommError, 1);
  const std::optional<CSimRequest> sent = m_pBus->WaitForRequest(0, WAIT_MS);
  // The bus must be done with the request before the listen is queued; with a timeout of 5 ms the
  // listen could otherwise end before the line comes.
  QVERIFY(sent && sent->m_bDone);

  // Listening sends nothing and takes the line that came too late.
  m_pLine->QueueListen();
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 2, WAIT_MS);
  QCOMPARE(m_pRecorder->Arrival(1).nNotifyId, 1094);
  QCOMPARE(m_pRecorder->Request(1).m_strReply, m_pBus->LimitsString(5));
}

void TestIndicatorLineWorker::garbageNeverStallsTheQueue()
{
  // A fixed seed makes the random faults the same in every run.
  m_pBus->SetSeed(7);
  CSimFaults faults;
  faults.m_dGarbleProbability = 1.0;
  faults.m_dCutProbability = 0.5;
  QVERIFY(m_pBus->SetFaults(5, faults));
  GoOnline(5);
  constexpr int nRounds = 10;
  for (int i = 0; i < nRounds; ++i) {
    m_pLine->QueuePrintoutQuery(5, &m_scale5);
    m_pLine->QueueStatusQuery(5, &m_scale5);
    m_pLine->QueueLimitsQuery(5, &m_scale5);
    // Each round of three has to be answered before the next is queued. Otherwise later polls
    // would be dropped as duplicates and the totals would not come out.
    QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->CountAnswers(), 3 * (i + 1), WAIT_MS);
  }
  // Thirty queries must give exactly thirty requests: a garbled or cut reply leads neither to a
  // repeat nor to a skipped query.
  QCOMPARE(m_pBus->RequestCount(), 3 * nRounds);
}

void TestIndicatorLineWorker::vanishedDeviceFailsRequestsCalmly_data()
{
  AddTimingRows();
}

// Closes the far end of an open port and checks two things: the requests still end, each with the
// error flag set, and the worker does not burn processor time while they fail.
void TestIndicatorLineWorker::vanishedDeviceFailsRequestsCalmly()
{
  QFETCH(LineTiming, timing);
  m_pLine->SetTiming(timing);
  CPtyPeer peer;
  QVERIFY(m_pLine->SetPortName(peer.SlavePath()));
  // With both waits at zero the line's own timeouts no longer slow the worker down, so a loop that
  // fails without pausing would show up in the processor time.
  m_pLine->SetReplyTimeout(0);
  m_pLine->SetEolDelay(0);
  QVERIFY(m_pLine->OpenPort());
  peer.Close();

  // clock() counts the processor time of the whole process, so the worker thread's share is
  // included.
  const std::clock_t cpuStart = std::clock();
  QElapsedTimer wall;
  wall.start();
  constexpr int nScales = 20;
  // Created at full size and never grown, because the requests keep pointers to its elements.
  std::vector<CScale> scales(nScales);
  for (int n = 0; n < nScales; ++n) {
    m_pLine->QueueStatusQuery(n + 1, &scales[size_t(n)]);
    m_pLine->QueueLimitsQuery(n + 1, &scales[size_t(n)]);
  }
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 2 * nScales, WAIT_MS);
  // Keep the worker busy failing for a while, then look at how much processor it took.
  while (wall.elapsed() < 1000) {
    m_pLine->QueueLimitsQuery(1, &scales[0]);
    QTest::qWait(20);
  }
  const double dCpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  // Half of the elapsed time is the limit: for 1000 ms of wall time, less than 500 ms of processor
  // time.
  QVERIFY2(dCpuMs < 0.5 * double(wall.elapsed()),
           qPrintable(QStringLiteral("%1 ms of processor time in %2 ms").arg(dCpuMs).arg(wall.elapsed())));
  for (const CScale& scale : scales)
    QCOMPARE(scale.m_bCommError, 1);
  // The port is closed while scales still exists, since the requests being served point into it.
  // The worker must end even though its device is gone.
  m_pLine->ClosePort();
  QVERIFY(!m_pLine->IsWorkerRunning());
}

void TestIndicatorLineWorker::lineRecoversWhenTheDeviceReturns()
{
  QTemporaryDir dir;
  const QString strLink = dir.filePath(QStringLiteral("line"));
  CSimBus bus;
  QVERIFY(bus.OpenPty(strLink));
  QVERIFY(bus.AddIndicator(1));
  // Every pty the simulator makes is the same USB adapter plugged in again.
  CFakeSysfs sysfs;
  QVERIFY(sysfs.AddPtysAsUsb(QStringLiteral("1-2"), QStringLiteral("A10K1ZQ3")));
  m_pLine = std::make_unique<CIndicatorLine>(std::make_unique<CSerialPort>(sysfs.Root()));
  m_pLine->SetNotifyWnd(m_pRecorder.get());
  QVERIFY(m_pLine->SetPortName(strLink));
  QVERIFY(m_pLine->OpenPort());
  CScale scale;
  scale.m_bCommError = 1;
  // Polls as a display would, until the record shows the flag wanted.
  const auto pollUntil = [&](qint32 bCommError) {
    m_pLine->QueueStatusQuery(1, &scale);
    return scale.m_bCommError == bCommError;
  };
  QTRY_VERIFY_WITH_TIMEOUT(pollUntil(0), WAIT_MS);
  bus.HangUp(300);
  QTRY_VERIFY_WITH_TIMEOUT(pollUntil(1), WAIT_MS);
  QTRY_VERIFY_WITH_TIMEOUT(pollUntil(0), WAIT_MS);
  QVERIFY(m_pLine->IsOnline());
  // The receiver hears of the loss and the return once each, however many polls met them.
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->NoticeKinds(), QList<int>({LINE_NOTICE_LOST, LINE_NOTICE_REOPENED}),
                            WAIT_MS);
}

void TestIndicatorLineWorker::setLimitsReachTheIndicator()
{
  GoOnline();
  // The limits are read first because the new ones are built from the result: it supplies the unit
  // and the number of decimals.
  QVERIFY(m_pLine->QueueLimitsQuery(5, &m_scale5));
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 1, WAIT_MS);
  QCOMPARE(m_scale5.m_nLimitDecimals, 2);

  CWeightValue over = m_scale5.m_over;
  CWeightValue under = m_scale5.m_over;
  CWeightValue tare = m_scale5.m_over;
  over.m_dValue = 15.5;
  under.m_dValue = 12.25;
  tare.m_dValue = 0.0;
  // The call takes over, under, tare, but the command carries under before over: 12.25 goes out as
  // 0012.25, followed by 15.5 as 0015.50, with the two decimals read before.
  m_pLine->QueueSetLimits(5, &m_scale5, over, under, tare);
  // Setting limits does not change the record by itself; this query reads them back, so the values
  // compared below come from the indicator.
  m_pLine->QueueLimitsQuery(5, &m_scale5);
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 3, WAIT_MS);
  QCOMPARE(m_pRecorder->Arrival(1).nNotifyId, 1060);
  const std::optional<CSimRequest> sent = m_pBus->WaitForRequest(1, WAIT_MS);
  QVERIFY(sent);
  QCOMPARE(sent->m_command, QByteArray("!I000,0012.25,0015.50,0000.00,K"));
  QCOMPARE(m_scale5.m_under.m_dKg, 12.25);
  QCOMPARE(m_scale5.m_over.m_dKg, 15.5);

  // A unit the command has no form for queues nothing.
  over.m_nUnit = WEIGHT_UNIT_NONE;
  QVERIFY(!m_pLine->QueueSetLimits(5, &m_scale5, over, under, tare));
  QCOMPARE(m_pLine->GetQueueCount(), 0);
}

// No GUI is needed, but the core application is: its event loop delivers the completions.
QTEST_GUILESS_MAIN(TestIndicatorLineWorker)
#include "tst_indicatorlineworker.moc"
