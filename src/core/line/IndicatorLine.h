#pragma once

#include "core/line/LateReplies.h"
#include "core/line/LineRequest.h"
#include "core/line/LineTiming.h"
#include "core/line/LineTransport.h"
#include "core/line/ManualResetEvent.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class CArchive;
class CScale;
class CWeightValue;
class QObject;

constexpr quint32 LINE_DEFAULT_REPLY_TIMEOUT_MS = 50;
constexpr quint32 LINE_DEFAULT_EOL_DELAY_MS = 50;
constexpr quint32 LINE_DEFAULT_RAW_REPLY_LIMIT_MS = 5000;
constexpr quint32 LINE_DEFAULT_BAUD_RATE = 9600;
constexpr int LINE_IDLE_STEP_MS = 30;
constexpr int LINE_IDLE_END_MS = 1500;
constexpr int LINE_FRAMED_TRIES = 10;
constexpr int LINE_RAW_QUIET_POLLS = 11;
// In fast timing a line end followed by this many character times of silence ends a raw reply,
// and a framed reply's CR waits as long for its LF; never less than LINE_QUIET_GAP_MIN_MS.
constexpr int LINE_QUIET_GAP_CHARS = 3;
constexpr int LINE_QUIET_GAP_MIN_MS = 2;
// Bytes the receive buffer keeps at most: far above any reply, so that a device that talks without
// ever sending a line, on a line nobody polls, cannot grow it for weeks.
constexpr qsizetype LINE_RX_BUFFER_LIMIT = 65536;

// How a reply is collected: one framed line, a status reply (raw, complete at its CR LF), or any
// other raw reply (a printout, an identity), complete when the line falls quiet.
enum LineReplyKind {
  LINE_REPLY_FRAMED,
  LINE_REPLY_STATUS,
  LINE_REPLY_RAW,
  // One raw line (an identity): in fast timing complete at its CR LF.
  LINE_REPLY_LINE,
};

using LineClock = std::chrono::steady_clock;

// The connection to the indicators: one port with its settings and receive buffer, a queue of
// requests and a worker thread that carries them out one at a time and posts each finished one to
// the receiver as a CLineCompletionEvent, and what the transport has to tell as CLineNoticeEvents.
//
// Threads: the settings, OpenPort, ClosePort, Serialize and the queue operations belong to the
// user-interface thread. Send, the reads and the receive buffer belong to the worker while one
// runs; without a worker (scale detection on a line of its own) the calling thread may use them.
class CIndicatorLine
{
public:
  // With no transport given, each OpenPort chooses one from the port name (CreateLineTransport).
  explicit CIndicatorLine(std::unique_ptr<CLineTransport> pTransport = nullptr);
  CIndicatorLine(const CIndicatorLine&) = delete;
  CIndicatorLine& operator=(const CIndicatorLine&) = delete;
  // Goes off-line (waiting for the worker) and destroys the requests still queued.
  virtual ~CIndicatorLine();

  // Port. OpenPort closes first when on-line; false when the port is missing, held by another
  // program or cannot be configured, and the line then stays off-line.
  bool OpenPort();
  // Goes off-line, waits until the worker has finished its exchange and ended, then closes the
  // port. The request in flight is destroyed, not posted; the queue and the receive buffer stay.
  void ClosePort();
  bool IsOnline() const { return m_bOnline; }
  // Why the last OpenPort failed: the port's path and the system's reason, in one line; empty
  // when the transport cannot tell.
  QString GetPortErrorText() const { return m_pPort ? m_pPort->GetErrorText() : QString(); }
  // One request text out: white space trimmed from both ends, CR LF appended, RTS high only while
  // it leaves. A failed write is not reported; the missing reply fails the request.
  void Send(const QByteArray& strText);
  // Writes nCount bytes and waits until they have left; false while off-line or on failure.
  bool WritePort(const char* pData, qint64 nCount);
  // Appends every byte the port holds to the receive buffer, dropping its oldest bytes beyond
  // LINE_RX_BUFFER_LIMIT; the count read, 0 while off-line or when the device failed.
  qint64 ReadAvailable();
  // True once the port has failed (a vanished device, a dropped connection) since the last
  // OpenPort, also when it has come back since.
  bool HasPortFailed() const { return m_bPortFailed; }
  // Takes up to nMax bytes from the front of the receive buffer into pDest, reading the port first
  // when fewer are buffered; the count taken, 0 while off-line.
  qint64 ReadBuffered(char* pDest, qint64 nMax);

  // Settings. A setter that changes a value while on-line reopens the port and returns OpenPort's
  // result; otherwise (the same value, or off-line) it returns true.
  QString GetPortName() const { return m_strPortName; }
  bool SetPortName(const QString& strPortName); // compared with letter case
  quint32 GetBaudRate() const { return m_nBaudRate; }
  bool SetBaudRate(quint32 nBaudRate);
  quint8 GetParity() const { return m_nParity; }
  // Also sets the data bits: 8 for no parity (0), 7 for odd (1) or even (2).
  bool SetParity(quint8 nParity);
  quint8 GetDataBits() const { return m_nDataBits; }
  quint32 GetReplyTimeout() const { return m_nReplyTimeout; }
  bool SetReplyTimeout(quint32 nMs); // true, never reopens
  quint32 GetEolDelay() const { return m_nEolDelay; }
  bool SetEolDelay(quint32 nMs); // true, never reopens
  // The budget of one raw read; 5000 ms unless changed, never stored.
  quint32 GetRawReplyLimit() const { return m_nRawReplyLimit; }
  void SetRawReplyLimit(quint32 nMs) { m_nRawReplyLimit = nMs; }
  // The sleep of one poll: EOL delay / 10 + 1 ms.
  quint32 GetPollStep() const { return m_nEolDelay / 10 + 1; }
  // Described (the default) or fast; may change at any time and holds from the next exchange.
  // Never stored.
  void SetTiming(LineTiming eTiming) { m_nTiming = eTiming; }
  // The silence after a line end that ends a reply in fast timing: a few character times at the
  // line's speed, whole milliseconds. The worker uses the value of the last OpenPort.
  std::chrono::milliseconds GetQuietGap() const;

  // Stores or loads, in this order: EOL delay, on-line flag, reply timeout, data bits, port name,
  // parity, baud rate. Loading sets the fields only: a stored on-line flag makes IsOnline true
  // without opening the port, for the document to call OpenPort. Throws CArchiveException as
  // CArchive does.
  virtual void Serialize(CArchive& ar);
  // Sets the on-line flag as loading a stored set-up does: the line goes off-line first (ClosePort),
  // and the port is not opened; OpenPort connects.
  void SetStoredOnline(bool bOnline);

  // Queue. Each returns EnsureWorker's result: true when a worker had to be started, false when
  // one was running; the polls, listening and set-limits return false and queue nothing off-line.
  // A poll is not queued while the same one waits; in fast timing a printout or status query is
  // not queued either while its indicator's limits query, the end of its last round, waits.
  // A command is queued also off-line and waits for the line to come on-line. Its reply is read
  // framed, or with bRawReply as the raw read does (what comes until the line is quiet).
  bool QueueCommand(int nAddress, const QString& strCommand, bool bRawReply = false);
  // Also false without queuing when the over value's unit has no set-limits form.
  bool QueueSetLimits(int nAddress, CScale* pScale, const CWeightValue& over, const CWeightValue& under,
                      const CWeightValue& tare);
  bool QueueStatusQuery(int nAddress, CScale* pScale);
  bool QueueLimitsQuery(int nAddress, CScale* pScale);
  bool QueuePrintoutQuery(int nAddress, CScale* pScale);
  bool QueueListen();
  // Destroys every waiting request; the one being carried out is left alone.
  void ClearQueue();
  // Destroys every waiting request and waits until the worker has carried out the one in flight,
  // with that exchange's own waits, posted it and ended. The line stays on-line, so a reply the
  // indicator has already given up reaches the receiver before the caller goes off-line.
  void FinishExchange();
  // Count of requests waiting.
  int GetQueueCount() const;
  // The receiver of completion events; none drops finished requests.
  void SetNotifyWnd(QObject* pReceiver) { m_pNotifyWnd = pReceiver; }
  bool IsWorkerRunning() const { return !m_evWorkerStopped.IsSet(); }

  // Exchanges, on the worker (or on a line without one).
  // Prefix plus command of the request, stored in its m_strFrame as well.
  QByteArray BuildFrame(CLineRequest& request) const;
  // Sends strFrame (nothing when empty), waits the reply timeout and collects the reply of the
  // given kind by the line's timing: false when a framed reply failed, else true.
  bool Exchange(const QByteArray& strFrame, LineReplyKind eKind, QByteArray& strReply);
  // The reads of described timing, polling from now on.
  // One line STX .. CR from the receive buffer: false after 10 polls without any CR, or when the
  // buffer holds no STX (it is then left as it was).
  bool ReadFramedReply(QByteArray& strReply) { return ReadFramedFrom(LineClock::now(), strReply); }
  // Everything that arrives until the line has been quiet for 10 polls (11 when nothing comes),
  // bounded by the raw reply limit; empties the buffer. Always true.
  bool ReadRawReply(QByteArray& strReply) { return ReadRawFrom(LineClock::now(), strReply); }

  // For scale detection, which has no worker: after an address that gave up, waits a guard time
  // (and as long after as a reply that has begun still comes) and returns what arrived.
  QByteArray AwaitLateReply();
  // Everything received and not yet taken, the port read first; empties the receive buffer.
  QByteArray TakeReceived();

private:
  bool Enqueue(const CLineRequest& request, bool bUnique);
  // In fast timing, whether the last polling round of the request's indicator still waits to be
  // served (its limits query waits): a printout or status query then starts no new round, so that
  // an empty printout query is always followed by its own indicator's status query. Called under
  // m_mutex.
  bool IsRoundOpen(const CLineRequest& request) const;
  bool EnsureWorker();
  void WorkerProc();
  // Takes the head of the queue; null when it is empty, in which case the worker, once idle long
  // enough, is marked as ending under the same lock so that no request is left behind.
  std::unique_ptr<CLineRequest> TakeRequest(int nIdleMs, bool& bEnd);
  void CarryOut(CLineRequest& request);
  // Moves the lines of other replies out of the reply request read (a late printout in a status
  // or limits exchange; in fast timing a line that began after the reply timeout while another
  // indicator's exchange waits for one of its shape), reading on for its own line; the read's
  // result.
  bool KeepOwnReply(CLineRequest& request, bool bRead);
  // One more framed line by the line's timing, for an exchange whose read met another kind's line.
  bool ReadNextFramedLine(QByteArray& strReply);
  // Hands every byte in the receive buffer and at the port to the late replies, as arrived by
  // tArrival, before a request to nAddress. While another indicator's exchange still waits for its
  // late reply, the line must first be quiet for the quiet gap: a reply on its way is taken whole
  // rather than talked over.
  void TakeStrayBytes(LineClock::time_point tArrival, qint32 nAddress);
  // A raw status reply without the lines that are not its own, which go to the late replies: the
  // lines of another kind's reply, and a status line that began after the reply timeout while
  // another indicator's exchange waits for one.
  QByteArray TakeLateStatusLines(const CLineRequest& request, const QByteArray& strReply);
  // Keeps the line quiet until the guard that the last exchange asked for has run out, and for as
  // long after as a reply that has begun still comes; hands what came to the late replies.
  void RunGuard();
  // Reads into the receive buffer until tEnd, and past it while a reply that has begun still comes
  // (bounded by the raw reply limit); the time the last byte arrived.
  LineClock::time_point CollectUntil(LineClock::time_point tEnd);
  // The late replies collected, posted to the receiver ahead of the request that follows them.
  void PostLateReplies(QObject* pReceiver);
  // What the transport noted (the device lost, back, another one at the name), posted to the
  // receiver as CLineNoticeEvents; dropped without a receiver. By the thread that has the port.
  void PostNotices(QObject* pReceiver);
  // The least guard for an exchange that gave up: the reply timeout, or the time the longest reply
  // takes at the baud rate when that is longer.
  std::chrono::milliseconds GetGuardTime() const;
  // The time the longest reply takes at the baud rate the port was opened with.
  std::chrono::milliseconds GetLongestReplyTime() const;
  // Sleeps until tDeadline, cut short when the line goes off-line. Every wait of an exchange has a
  // deadline counted from the exchange's start, so oversleeping one does not delay the next.
  void SleepUntil(LineClock::time_point tDeadline) const;
  // Sleeps until tDeadline, then reads; the count read.
  qint64 PollAt(LineClock::time_point tDeadline);
  // Described reads whose polls are counted from tStart.
  bool ReadFramedFrom(LineClock::time_point tStart, QByteArray& strReply);
  bool ReadRawFrom(LineClock::time_point tStart, QByteArray& strReply);
  // Steps 3 to 6 of a framed read, once the buffer holds a CR.
  bool TakeFramedLine(QByteArray& strReply);
  // Fast timing: ReadAvailable, noting where the bytes begin that surely came after the reply
  // timeout: those read after a look at the port at or past it.
  void ReadChecked();
  // Fast timing: waits until the port holds bytes, up to tDeadline; false when none came or the
  // line went off-line.
  bool WaitForBytes(LineClock::time_point tDeadline);
  // Fast reads, after the reply timeout's wait ended at or before tReply; bAnswered when bytes came.
  bool ReadFramedFast(LineClock::time_point tReply, bool bAnswered, QByteArray& strReply);
  bool ReadRawFast(LineClock::time_point tReply, bool bAnswered, LineReplyKind eKind, qsizetype nOld,
                   QByteArray& strReply);
  bool ReopenIfOnline();

  mutable std::mutex m_mutex; // guards m_queue, m_bWorkerActive and m_bFinishing
  QByteArray m_strRxBuffer;
  std::atomic<quint32> m_nReplyTimeout;
  quint8 m_nDataBits;
  QString m_strPortName;
  quint8 m_nParity;
  quint32 m_nBaudRate;
  std::atomic<quint32> m_nRawReplyLimit;
  std::atomic<QObject*> m_pNotifyWnd;
  std::atomic<quint32> m_nEolDelay;
  std::atomic<LineTiming> m_nTiming;
  std::atomic<int> m_nQuietGapMs; // GetQuietGap for the port as opened, read by the worker
  std::thread m_worker;
  std::deque<CLineRequest> m_queue;
  bool m_bWorkerActive; // a worker runs and has not decided to end
  bool m_bFinishing;    // the worker ends as soon as its queue is empty
  std::atomic<bool> m_bOnline;
  std::atomic<bool> m_bPortFailed = false;
  bool m_bPortDown = false; // the port failed at the last look and has not come back; the worker's
  CManualResetEvent m_evWorkerStopped;
  CManualResetEvent m_evOffline; // wakes the worker's sleeps when the line goes off-line
  bool m_bChooseTransport;
  std::unique_ptr<CLineTransport> m_pPort;
  CLateReplies m_late; // the worker's, like the receive buffer
  // Fast timing, the exchange in progress: when its reply was due to begin, the offset in the
  // receive buffer (in the reply, once a raw read has taken it) from which every byte came after
  // that (-1: none known), and whether the framed line read last began after it. A reply that
  // began after its reply timeout is no reply of this exchange when another one waits for it.
  LineClock::time_point m_tReplyDue;
  qsizetype m_nLateFrom = -1;
  bool m_bOwnLineLate = false;
  // Until when the line stays quiet for the late reply of the exchange that gave up last, unless
  // the next request goes to the same indicator; the worker's.
  std::optional<LineClock::time_point> m_tGuardEnd;
};
