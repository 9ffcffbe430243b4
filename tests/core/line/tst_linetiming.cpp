// The line's two timings: replies that come in pieces read the same in both, a worker that wakes
// late still takes a reply that keeps coming, fast timing ends with the reply, and the machine's
// choice of timing.
#include "core/line/IndicatorLine.h"
#include "core/line/RequestText.h"
#include "tests/core/line/PtyPeer.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <thread>

// Drives a CIndicatorLine over a pty whose far end the test plays itself, and checks how long a
// read lasts and which bytes belong to it. A writer thread sends replies in timed pieces, or a
// responder answers at once, while Exchange runs on the test's thread. A raw read afterwards shows
// what the exchange left behind. Further tests need no port: they check the computed quiet gap,
// the parsing of timing names and the stored setting, which is kept in a temporary directory.
Q_DECLARE_METATYPE(LineTiming)
Q_DECLARE_METATYPE(LineReplyKind)

namespace {

// At 300 baud the quiet gap after a line end is 100 ms; with an EOL delay of 100 ms a pause
// inside a line may last 110 ms. The pauses below stay far under both, and the bytes meant
// for the next read come far after both.
constexpr quint32 PIECES_BAUD = 300;
constexpr quint32 PIECES_EOL_DELAY_MS = 100;
// Shorter than LATE_MS, so an exchange is over before the late bytes are written.
constexpr quint32 PIECES_REPLY_TIMEOUT_MS = 300;
constexpr int SHORT_MS = 10;
constexpr int LATE_MS = 1000;

// Writes each piece after its pause, on a thread of its own, like an indicator that sends in bursts.
class CPieceWriter
{
public:
  // The thread starts at once and holds the peer by reference, so the peer has to outlive the
  // writer. Pauses and pieces are moved into the thread's own function and need not outlive the
  // call.
  CPieceWriter(CPtyPeer& peer, QList<int> pauses, QList<QByteArray> pieces)
      : m_thread([&peer, pauses = std::move(pauses), pieces = std::move(pieces)] {
          for (qsizetype i = 0; i < pieces.size(); ++i) {
            // value() gives 0 where the list has no pause for a piece, where an index operator
            // would run past the end.
            std::this_thread::sleep_for(std::chrono::milliseconds(pauses.value(i)));
            peer.Write(pieces[i]);
          }
        })
  {
  }
  // A std::thread destroyed while still joinable ends the program, so the destructor joins even
  // when a failed check leaves the test early.
  ~CPieceWriter() { Join(); }
  void Join()
  {
    // Makes a second call harmless: the test joins explicitly and the destructor does so again.
    if (m_thread.joinable())
      m_thread.join();
  }

private:
  std::thread m_thread;
};

// A device whose reply trickles in by the clock after each request, and which holds up the one
// call that asks for bytes at or after a given time after the request, as a busy machine holds up
// the line's worker when it schedules it late.
class CStallingTransport : public CLineTransport
{
public:
  using Clock = std::chrono::steady_clock;

  CStallingTransport(QByteArray reply, std::chrono::milliseconds every, std::chrono::milliseconds stallAt,
                     std::chrono::milliseconds stall)
      : m_reply(std::move(reply)), m_every(every), m_stallAt(stallAt), m_stall(stall)
  {
  }
  bool Open(const CPortSettings&) override { return m_bOpen = true; }
  void Close() override { m_bOpen = false; }
  bool IsOpen() const override { return m_bOpen; }
  qint64 BytesWaiting() override
  {
    if (!m_bOpen)
      return 0;
    if (m_tSent && !m_bStalled && Clock::now() >= *m_tSent + m_stallAt) {
      m_bStalled = true;
      std::this_thread::sleep_for(m_stall);
    }
    return Due() - m_nTaken;
  }
  qint64 Read(char* pData, qint64 nMax) override
  {
    const qint64 nCount = qMin(nMax, Due() - m_nTaken);
    std::copy_n(m_reply.constData() + m_nTaken, nCount, pData);
    m_nTaken += nCount;
    return nCount;
  }
  bool Write(const char*, qint64) override
  {
    m_tSent = Clock::now();
    return m_bOpen;
  }

private:
  // The bytes that have come so far: one at once, then one every m_every.
  qint64 Due() const
  {
    if (!m_tSent)
      return 0;
    return qMin<qint64>(m_reply.size(), (Clock::now() - *m_tSent) / m_every + 1);
  }

  QByteArray m_reply;
  std::chrono::milliseconds m_every;
  std::chrono::milliseconds m_stallAt;
  std::chrono::milliseconds m_stall;
  std::optional<Clock::time_point> m_tSent;
  qint64 m_nTaken = 0;
  bool m_bStalled = false;
  bool m_bOpen = false;
};

// Sets everything before the port is opened. A failing QVERIFY returns from this helper only, not
// from the test that called it.
void OpenOn(CIndicatorLine& line, const CPtyPeer& peer, LineTiming eTiming, quint32 nReplyTimeoutMs)
{
  line.SetPortName(peer.SlavePath());
  line.SetBaudRate(PIECES_BAUD);
  line.SetEolDelay(PIECES_EOL_DELAY_MS);
  line.SetReplyTimeout(nReplyTimeoutMs);
  line.SetTiming(eTiming);
  QVERIFY(line.OpenPort());
}

} // namespace

class TestLineTiming : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void replyInPieces_data();
  void replyInPieces();
  void lateWakeTakesTheWholeReply_data();
  void lateWakeTakesTheWholeReply();
  void fastTimingEndsWithTheReply_data();
  void fastTimingEndsWithTheReply();
  void quietGap_data();
  void quietGap();
  void parseTiming_data();
  void parseTiming();
  void settingReadBack_data();
  void settingReadBack();

private:
  QTemporaryDir m_settingsDir;
};

void TestLineTiming::initTestCase()
{
  // Never the real user's settings.
  QStandardPaths::setTestModeEnabled(true);
  QVERIFY(m_settingsDir.isValid());
  // Affects QSettings objects created from now on, which is why it is done once before any test
  // reads or writes the timing.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestLineTiming::replyInPieces_data()
{
  QTest::addColumn<LineTiming>("timing");
  QTest::addColumn<LineReplyKind>("kind");
  QTest::addColumn<QList<int>>("pauses");
  QTest::addColumn<QList<QByteArray>>("pieces");
  QTest::addColumn<bool>("read");
  QTest::addColumn<QByteArray>("reply");
  QTest::addColumn<QByteArray>("rest"); // what the next read finds

  // Every row is added for both timings with the same expected result, since the timing may change
  // how long a read takes but not what it yields.
  for (const LineTiming eTiming : {LINE_TIMING_DESCRIBED, LINE_TIMING_FAST}) {
    const char* pszTiming = eTiming == LINE_TIMING_FAST ? "fast" : "described";
    // The return type is spelled out because plain deduction would drop the reference, and the
    // values must be streamed into the row QTest holds.
    auto row = [pszTiming](const char* pszName) -> QTestData& {
      return QTest::addRow("%s: %s", pszTiming, pszName);
    };
    // The pieces arrive over 10 + 10 + 10 + 2 = 32 ms, and CR and LF come apart. The reply is the
    // text without \x02 and line end.
    row("framed line in pieces") << eTiming << LINE_REPLY_FRAMED
                                 << QList<int>{SHORT_MS, SHORT_MS, SHORT_MS, 2}
                                 << QList<QByteArray>{"\x02"
                                                      "000,1",
                                                      "2.5,", "K\r", "\n"}
                                 << true << QByteArray("000,12.5,K") << QByteArray();
    // The CR is enough to end the line. The LF comes a second later and is left for the next read.
    row("framed line, LF long after") << eTiming << LINE_REPLY_FRAMED << QList<int>{SHORT_MS, LATE_MS}
                                      << QList<QByteArray>{"\x02"
                                                           "abc\r",
                                                           "\n"}
                                      << true << QByteArray("abc") << QByteArray("\n");
    // The second line must not be swallowed with the first; the raw read then returns it with its
    // \x02 and line end.
    row("framed line, the next line stays") << eTiming << LINE_REPLY_FRAMED << QList<int>{SHORT_MS, LATE_MS}
                                            << QList<QByteArray>{"\x02"
                                                                 "one\r\n",
                                                                 "\x02"
                                                                 "two\r\n"}
                                            << true << QByteArray("one")
                                            << QByteArray("\x02"
                                                          "two\r\n");
    row("status in pieces, CR and LF apart")
        << eTiming << LINE_REPLY_STATUS << QList<int>{SHORT_MS, SHORT_MS, SHORT_MS, 2, LATE_MS}
        << QList<QByteArray>{"0123456789", "abcdefghij", "\r", "\n", "x"} << true
        << QByteArray("0123456789abcdefghij\r\n") << QByteArray("x");
    // Pauses of 10 ms stay below the quiet gap, so three lines make one reply; the fourth comes
    // after a second and is outside it.
    row("printout of three lines with short gaps")
        << eTiming << LINE_REPLY_RAW << QList<int>{SHORT_MS, SHORT_MS, SHORT_MS, LATE_MS}
        << QList<QByteArray>{"G     12.00 kg\r\n", "T      1.00 kg\r\n", "N     11.00 kg\r\n", "late\r\n"}
        << true << QByteArray("G     12.00 kg\r\nT      1.00 kg\r\nN     11.00 kg\r\n")
        << QByteArray("late\r\n");
    // The 40 ms pause falls inside a line, where up to 110 ms are allowed, so the two halves still
    // join.
    row("printout line paused inside")
        << eTiming << LINE_REPLY_RAW << QList<int>{SHORT_MS, 4 * SHORT_MS, LATE_MS}
        << QList<QByteArray>{"G     12.", "00 kg\r\n", "x"} << true << QByteArray("G     12.00 kg\r\n")
        << QByteArray("x");
    // Silence is a failure for a framed read but a valid, empty result for a raw one, as the next
    // row shows.
    row("framed, nothing comes") << eTiming << LINE_REPLY_FRAMED << QList<int>{} << QList<QByteArray>{}
                                 << false << QByteArray() << QByteArray();
    row("raw, nothing comes") << eTiming << LINE_REPLY_RAW << QList<int>{} << QList<QByteArray>{} << true
                              << QByteArray() << QByteArray();
  }
}

void TestLineTiming::replyInPieces()
{
  QFETCH(LineTiming, timing);
  QFETCH(LineReplyKind, kind);
  QFETCH(QList<int>, pauses);
  QFETCH(QList<QByteArray>, pieces);
  QFETCH(bool, read);
  QFETCH(QByteArray, reply);
  QFETCH(QByteArray, rest);
  CPtyPeer peer;
  CIndicatorLine line;
  OpenOn(line, peer, timing, PIECES_REPLY_TIMEOUT_MS);

  CPieceWriter writer(peer, pauses, pieces);
  // Filled beforehand so that the rows with no reply prove that old content is cleared.
  QByteArray strReply("stale");
  // The frame is empty because the writer sends on its own schedule and does not wait for a
  // request.
  QCOMPARE(line.Exchange(QByteArray(), kind, strReply), read);
  QCOMPARE(strReply, reply);

  // The late piece may still be a second away, longer than the reply timeout, so the raw read must
  // not start before it is written.
  writer.Join();
  QByteArray strRest;
  QVERIFY(line.ReadRawReply(strRest));
  QCOMPARE(strRest, rest);
}

void TestLineTiming::lateWakeTakesTheWholeReply_data()
{
  QTest::addColumn<LineTiming>("timing");
  QTest::newRow("described") << LINE_TIMING_DESCRIBED;
  QTest::newRow("fast") << LINE_TIMING_FAST;
}

void TestLineTiming::lateWakeTakesTheWholeReply()
{
  QFETCH(LineTiming, timing);
  // Ten printout lines, a byte every 2 ms, so they keep coming for 260 ms, long after the reply
  // timeout of 20 ms; with an EOL delay of 20 ms a poll step is 3 ms, and the read ends only
  // after ten quiet polls, 30 ms. The worker is held up for 60 ms, twenty poll steps, just after
  // the reply timeout: the polls it missed must not count as quiet once it runs again.
  QByteArray printout;
  for (int n = 1; n <= 10; ++n)
    printout += "\x02" + QByteArray::number(n) + ".00 kg G \r\n";
  auto pTransport = std::make_unique<CStallingTransport>(
      printout, std::chrono::milliseconds(2), std::chrono::milliseconds(21), std::chrono::milliseconds(60));
  CIndicatorLine line(std::move(pTransport));
  line.SetReplyTimeout(20);
  line.SetEolDelay(20);
  line.SetTiming(timing);
  QVERIFY(line.OpenPort());
  QByteArray strReply;
  QVERIFY(line.Exchange(RequestFrame(5, "Y"), LINE_REPLY_RAW, strReply));
  QCOMPARE(strReply, printout);
}

void TestLineTiming::fastTimingEndsWithTheReply_data()
{
  QTest::addColumn<LineTiming>("timing");
  QTest::addColumn<LineReplyKind>("kind");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<bool>("early"); // the exchange ends well before the reply timeout

  // Described timing waits out the whole reply timeout even though the answer comes at once.
  QTest::newRow("described, framed") << LINE_TIMING_DESCRIBED << LINE_REPLY_FRAMED << QByteArray("\x02ok\r\n")
                                     << false;
  QTest::newRow("fast, framed") << LINE_TIMING_FAST << LINE_REPLY_FRAMED << QByteArray("\x02ok\r\n") << true;
  QTest::newRow("fast, status") << LINE_TIMING_FAST << LINE_REPLY_STATUS << QByteArray("status\r\n") << true;
  QTest::newRow("fast, printout") << LINE_TIMING_FAST << LINE_REPLY_RAW << QByteArray("G 1 kg\r\n") << true;
  // With no reply there is nothing to recognise as its end, so fast timing has to wait the full
  // time too.
  QTest::newRow("fast, nothing comes") << LINE_TIMING_FAST << LINE_REPLY_RAW << QByteArray() << false;
}

void TestLineTiming::fastTimingEndsWithTheReply()
{
  QFETCH(LineTiming, timing);
  QFETCH(LineReplyKind, kind);
  QFETCH(QByteArray, answer);
  QFETCH(bool, early);
  // Long enough to tell the two cases apart on a busy machine: early means less than 2000 ms,
  // otherwise at least 3000 ms must pass.
  constexpr quint32 nReplyTimeoutMs = 3000;
  CPtyPeer peer;
  CIndicatorLine line;
  OpenOn(line, peer, timing, nReplyTimeoutMs);
  // The indicator answers each request at once.
  peer.StartResponder([answer](const QByteArray&) { return answer; });

  QElapsedTimer clock;
  clock.start();
  QByteArray strReply;
  line.Exchange(RequestFrame(5, "?S"), kind, strReply);
  const qint64 nElapsedMs = clock.elapsed();
  // Whether anything was read is all that counts here, since the kinds treat the framing
  // differently.
  QCOMPARE(strReply.isEmpty(), answer.isEmpty());
  if (early)
    QVERIFY2(nElapsedMs < nReplyTimeoutMs - 1000, qPrintable(QString::number(nElapsedMs)));
  else
    QVERIFY2(nElapsedMs >= nReplyTimeoutMs, qPrintable(QString::number(nElapsedMs)));
}

void TestLineTiming::quietGap_data()
{
  QTest::addColumn<quint32>("baud");
  QTest::addColumn<quint8>("parity");
  QTest::addColumn<int>("gapMs");
  // Three characters of start, data, parity and stop bits, rounded up; never below 2 ms.
  QTest::newRow("300 baud") << 300u << quint8(0) << 100;
  QTest::newRow("9600 baud") << 9600u << quint8(0) << 4;
  QTest::newRow("9600 baud even parity") << 9600u << quint8(2) << 4;
  // 30 bits at 1200 baud take 25 ms, so a character counts ten bits with this parity as well.
  QTest::newRow("1200 baud odd parity") << 1200u << quint8(1) << 25;
  // 30 bits take about 0.8 ms here, which rounds up to 1, and the floor raises it to 2.
  QTest::newRow("38400 baud: the floor") << 38400u << quint8(0) << 2;
}

void TestLineTiming::quietGap()
{
  QFETCH(quint32, baud);
  QFETCH(quint8, parity);
  QFETCH(int, gapMs);
  // The port stays closed: the gap follows from the settings alone.
  CIndicatorLine line;
  line.SetBaudRate(baud);
  line.SetParity(parity);
  QCOMPARE(line.GetQuietGap().count(), gapMs);
}

void TestLineTiming::parseTiming_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("timing"); // -1: not a timing
  QTest::newRow("described") << "described" << int(LINE_TIMING_DESCRIBED);
  QTest::newRow("fast") << "fast" << int(LINE_TIMING_FAST);
  QTest::newRow("letter case") << "Fast" << int(LINE_TIMING_FAST);
  // Letter case is ignored, but blanks are not trimmed and an empty text does not stand for a
  // default.
  QTest::newRow("empty") << "" << -1;
  QTest::newRow("other word") << "slow" << -1;
  QTest::newRow("blank around") << " fast" << -1;
}

void TestLineTiming::parseTiming()
{
  QFETCH(QString, text);
  QFETCH(int, timing);
  const std::optional<LineTiming> parsed = ParseLineTiming(text);
  QCOMPARE(parsed ? int(*parsed) : -1, timing);
  // The name of a parsed timing must parse to that timing again. The fallback of -1 is no timing,
  // so a failed parse cannot pass as equal.
  if (parsed)
    QCOMPARE(ParseLineTiming(LineTimingName(*parsed)).value_or(LineTiming(-1)), *parsed);
}

void TestLineTiming::settingReadBack_data()
{
  QTest::addColumn<QVariant>("stored"); // what the settings file holds; invalid for nothing
  QTest::addColumn<LineTiming>("read");
  QTest::newRow("not set") << QVariant() << LINE_TIMING_DESCRIBED;
  QTest::newRow("fast") << QVariant(QStringLiteral("fast")) << LINE_TIMING_FAST;
  QTest::newRow("described") << QVariant(QStringLiteral("described")) << LINE_TIMING_DESCRIBED;
  // A word or value that is no timing must read as described, the same as a missing entry.
  QTest::newRow("unknown word") << QVariant(QStringLiteral("quick")) << LINE_TIMING_DESCRIBED;
  QTest::newRow("a number") << QVariant(1) << LINE_TIMING_DESCRIBED;
}

void TestLineTiming::settingReadBack()
{
  QFETCH(QVariant, stored);
  QFETCH(LineTiming, read);
  {
    // The inner block destroys this object, and so writes its changes out, before ReadLineTiming
    // looks.
    QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
    // Checked before anything is written, so that the test stops if the settings would land
    // outside the temporary directory.
    QVERIFY(settings.fileName().startsWith(m_settingsDir.path()));
    // The row without a value removes the key instead of skipping the step, because an earlier run
    // may have left one.
    if (stored.isValid())
      settings.setValue(QStringLiteral("Line/Timing"), stored);
    else
      settings.remove(QStringLiteral("Line/Timing"));
  }
  QCOMPARE(ReadLineTiming(), read);

  // Writing and reading back gives each timing, under its name.
  for (const LineTiming eTiming : {LINE_TIMING_FAST, LINE_TIMING_DESCRIBED}) {
    WriteLineTiming(eTiming);
    QCOMPARE(ReadLineTiming(), eTiming);
    // Reads the entry directly: the round trip alone would also succeed if both functions agreed
    // on a wrong key or word.
    const QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
    QCOMPARE(settings.value(QStringLiteral("Line/Timing")).toString(), LineTimingName(eTiming));
  }
}

QTEST_GUILESS_MAIN(TestLineTiming)
#include "tst_linetiming.moc"
