// Which exchange a late reply is credited to, from the exchanges the line carried out and the
// lines no exchange took as its own: a printout carries no address, so only the order and shape
// of what came tell whose it is.
#include "core/line/LateReplies.h"
#include "core/line/RequestText.h"

#include <QTest>

namespace {

using Clock = CLateReplies::Clock;

// Two of the longest lines at 9600 baud, as the line gives it.
constexpr std::chrono::milliseconds LINE_RUN(72);

qint32 TypeOf(const QByteArray& name)
{
  if (name == "Y")
    return LINE_REQ_PRINTOUT;
  if (name == "S")
    return LINE_REQ_STATUS;
  if (name == "I")
    return LINE_REQ_LIMITS;
  if (name == "C")
    return LINE_REQ_COMMAND;
  return LINE_REQ_LISTEN;
}

QByteArray NameOf(qint32 nType)
{
  switch (nType) {
  case LINE_REQ_PRINTOUT:
    return "Y";
  case LINE_REQ_STATUS:
    return "S";
  case LINE_REQ_LIMITS:
    return "I";
  default:
    return "listen";
  }
}

// "<" stands for STX and "|" for CR LF.
QByteArray Wire(QByteArray text)
{
  return text.replace('<', LINE_STX).replace("|", "\r\n");
}

} // namespace

class TestLateReplies : public QObject
{
  Q_OBJECT

private slots:
  void lateLinesGoToTheirExchange_data();
  void lateLinesGoToTheirExchange();
  void waitingForAnotherIndicator();
};

void TestLateReplies::lateLinesGoToTheirExchange_data()
{
  // Steps, each "at MS": "send ADDRESS Y|S|I|C" (C a command), "gave up", "answered", "other LINE" (a framed
  // line an exchange read instead of its own), "status LINE" (a status line likewise), "stray BYTES" (what a
  // guard collected). Each collected late reply as "ADDRESS TYPE".
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QStringList>("collected");

  // Indicator 02 is late and its neighbour 03 too: 02's printout comes in 03's status read.
  const QStringList lateRound = {"0 send 2 Y",  "50 gave up",   "50 send 2 S", "100 gave up", "100 send 2 I",
                                 "150 gave up", "200 send 3 Y", "250 gave up", "250 send 3 S"};
  QTest::newRow("the late printout in the neighbour's read is the late one's")
      << (lateRound + QStringList{"300 other     2.01 kg G "}) << QStringList{"2 Y"};
  QTest::newRow("the lines of one printout stay together")
      << (lateRound +
          QStringList{"300 other     2.01 kg G ", "317 other     0.00 kg T ", "334 other     2.01 kg N "})
      << QStringList{"2 Y"};
  QTest::newRow("after the late one's status, a printout is the neighbour's")
      << (lateRound + QStringList{"300 other     2.01 kg G ", "380 status F7FFFFFF240325000000",
                                  "420 other     3.01 kg G "})
      << QStringList{"2 Y", "2 S", "3 Y"};
  QTest::newRow("a guard's bytes go line by line to the exchange of their shape")
      << (lateRound.mid(0, 6) +
          QStringList{"480 stray <    2.01 kg G |F7FFFFFF240325000000|<000, 000.00, 000.00, 000.00,K|"})
      << QStringList{"2 Y", "2 S", "2 I"};
  QTest::newRow("a late printout is a printout query's, not an older command's")
      << QStringList{"0 send 5 C",  "50 gave up",   "50 send 2 Y",
                     "100 gave up", "100 send 3 S", "150 other     2.01 kg G "}
      << QStringList{"2 Y"};
  // Indicator 01 has no printout: its empty printout query waits only until 01 answers the status
  // query after it.
  QTest::newRow("an indicator that answered later is waited for no more")
      << QStringList{"0 send 1 Y",  "50 gave up",   "50 send 1 S", "75 answered",  "75 send 3 Y",
                     "125 gave up", "125 send 3 S", "175 gave up", "175 send 4 S", "200 other     3.01 kg G "}
      << QStringList{"3 Y"};
  // 02's printout query has waited too long: the line goes to the printout query just before.
  QTest::newRow("a reply waited for two seconds is given up")
      << QStringList{"0 send 2 Y",    "50 gave up",
                     "50 send 3 Y",   "100 gave up",
                     "2040 send 3 S", "2060 answered",
                     "2060 send 4 Y", "2080 answered",
                     "2080 send 4 S", "2100 other     2.01 kg G "}
      << QStringList{"4 Y"};
}

void TestLateReplies::lateLinesGoToTheirExchange()
{
  QFETCH(QStringList, steps);
  QFETCH(QStringList, collected);
  const Clock::time_point tStart = Clock::now();
  CLateReplies late;
  late.Start(tStart, LINE_RUN);
  for (const QString& strStep : steps) {
    const QByteArray step = strStep.toLatin1();
    const qsizetype nSpace = step.indexOf(' ');
    const Clock::time_point tAt = tStart + std::chrono::milliseconds(step.left(nSpace).toInt());
    const QByteArray what = step.mid(nSpace + 1);
    if (what.startsWith("send ")) {
      const QList<QByteArray> words = what.split(' ');
      late.OnSend(words[1].toInt(), TypeOf(words[2]), true, tAt);
    } else if (what == "gave up") {
      late.OnExchangeEnded(false, true, tAt);
    } else if (what == "answered") {
      late.OnExchangeEnded(true, false, tAt);
    } else if (what.startsWith("other ")) {
      late.TakeOtherLine(what.mid(6), tAt);
    } else if (what.startsWith("status ")) {
      late.TakeOtherLine(what.mid(7), tAt, false);
    } else {
      QVERIFY2(what.startsWith("stray "), what.constData());
      late.TakeStray(Wire(what.mid(6)), tAt);
    }
  }
  QStringList owners;
  for (const CLineRequest& reply : late.TakeCollected()) {
    QVERIFY(reply.m_bLate);
    owners << QStringLiteral("%1 %2").arg(reply.m_nAddress).arg(QString::fromLatin1(NameOf(reply.m_nType)));
  }
  QCOMPARE(owners, collected);
}

void TestLateReplies::waitingForAnotherIndicator()
{
  const Clock::time_point tStart = Clock::now();
  CLateReplies late;
  late.Start(tStart, LINE_RUN);
  late.OnSend(2, LINE_REQ_STATUS, true, tStart);
  late.OnExchangeEnded(false, true, tStart + std::chrono::milliseconds(50));
  const Clock::time_point tNow = tStart + std::chrono::milliseconds(60);
  // The same indicator answers in order; another one's request may meet 02's late reply.
  QVERIFY(!late.IsWaitingBesides(2, tNow));
  QVERIFY(late.IsWaitingBesides(3, tNow));
  QVERIFY(late.IsLineAwaitedBesides(3, "F7FFFFFF240325000000", tNow));
  QVERIFY(!late.IsLineAwaitedBesides(3, "000, 000.00, 000.00, 000.00,K", tNow));
  QVERIFY(!late.IsWaitingBesides(3, tStart + std::chrono::seconds(3)));
}

QTEST_GUILESS_MAIN(TestLateReplies)
#include "tst_latereplies.moc"
