/*
 * Runs short scripts of line changes, exchanges, late replies and records against a health model
 * and checks what it then reports: the row of an indicator, the failing count, the line's text and
 * the entries in the event log. Play sets the port and a table of three indicators, then feeds one
 * step per second from a fixed start, so a step's position in the script is also its time. The
 * data functions pair scripts with expected results; the other tests go on from a played script
 * with direct calls at later times.
 */
#include "core/health/EventLog.h"
#include "core/health/EventTexts.h"
#include "core/health/LineHealth.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QDateTime T0(QDate(2026, 3, 2), QTime(8, 0, 0));

// Plays a script of steps against a table of indicators 3 "Hopper", 7 "Mixer" and 12 "Bagger",
// one second apart: "on", "off", "lost", "refused", "ok N", "fail N", "empty N", "late N", "rec N".
void Play(CLineHealth& health, const QStringList& steps)
{
  // Port and table come before the steps: the texts quote the port, and an exchange with an
  // address that has no row is ignored.
  health.SetPort(CEventTexts::PortText(QStringLiteral("COM1"), 9600, 0));
  health.SetIndicators(
      {{3, QStringLiteral("Hopper")}, {7, QStringLiteral("Mixer")}, {12, QStringLiteral("Bagger")}}, T0);
  int nSecond = 0;
  for (const QString& strStep : steps) {
    // Counted up before use, so the first step falls at T0 + 1 s and T0 itself stays the time of
    // the table's start. In "on", "ok 7", "fail 7" the failure comes at T0 + 3 s.
    const QDateTime now = T0.addSecs(++nSecond);
    const QStringList parts = strStep.split(QLatin1Char(' '));
    // Steps about the line alone carry no number and get 0, which their branches don't use.
    const int nAddress = parts.size() > 1 ? parts[1].toInt() : 0;
    if (parts[0] == QLatin1String("on"))
      health.SetLineState(LINE_HEALTH_ONLINE, now);
    else if (parts[0] == QLatin1String("off"))
      health.SetLineState(LINE_HEALTH_OFFLINE, now);
    else if (parts[0] == QLatin1String("lost"))
      health.SetLineState(LINE_HEALTH_LOST, now);
    else if (parts[0] == QLatin1String("refused"))
      health.NoteRefused(QStringLiteral("/dev/ttyS0: Permission denied"), now);
    else if (parts[0] == QLatin1String("ok"))
      health.NoteExchange(nAddress, EXCHANGE_ANSWERED, now);
    else if (parts[0] == QLatin1String("fail"))
      health.NoteExchange(nAddress, EXCHANGE_FAILED, now);
    else if (parts[0] == QLatin1String("empty"))
      health.NoteExchange(nAddress, EXCHANGE_EMPTY, now);
    else if (parts[0] == QLatin1String("late"))
      health.NoteLateReply(nAddress, now);
    else if (parts[0] == QLatin1String("rec"))
      health.NoteRecord(nAddress, now);
    else
      QFAIL(qPrintable(strStep));
  }
}

QStringList Texts(const CEventLog& events)
{
  QStringList texts;
  for (qsizetype n = 0; n < events.GetCount(); ++n)
    texts << events.GetAt(n).m_strText;
  return texts;
}

} // namespace

class tst_LineHealth : public QObject
{
  Q_OBJECT

private slots:
  void states_data();
  void states();
  void counts();
  void lineText_data();
  void lineText();
  void indicatorsFollowTheTable();
  void recordsCountPerDay();
};

// Exchanges in, the row of indicator 7, the failing count and the event log out.
void tst_LineHealth::states_data()
{
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QString>("state");
  QTest::addColumn<int>("sinceSecond");    // the step that set the state; 0 for the table's start
  QTest::addColumn<int>("lastGoodSecond"); // 0: no good reply yet
  QTest::addColumn<int>("failing");
  QTest::addColumn<QStringList>("events");

  QTest::newRow("off-line from the start") << QStringList{} << "off-line" << 0 << 0 << 0 << QStringList{};
  // A good reply in the ok state moves only the last good time: the state dates from step 1, when
  // the line came on, the last reply from step 3.
  QTest::newRow("on-line answers") << QStringList{"on", "ok 7", "ok 7"} << "ok" << 1 << 3 << 0
                                   << QStringList{};
  // The second failure in a row adds no event and leaves the start of the error at step 3.
  QTest::newRow("stops answering") << QStringList{"on", "ok 7", "fail 7", "fail 7"} << "communication error"
                                   << 3 << 2 << 1 << QStringList{"07 Mixer: communication error"};
  QTest::newRow("answers again") << QStringList{"on", "fail 7", "fail 7", "ok 7"} << "ok" << 4 << 4 << 0
                                 << QStringList{"07 Mixer: communication error", "07 Mixer: answering again"};
  // Neither a success nor a failure: the error still dates from step 2 and the last good time
  // stays unset.
  QTest::newRow("an empty printout reply tells nothing")
      << QStringList{"on", "fail 7", "empty 7"} << "communication error" << 2 << 0 << 1
      << QStringList{"07 Mixer: communication error"};
  // A late reply ends the error, so the failing count drops to 0, but it isn't a good reply and
  // sets no last good time.
  QTest::newRow("late replies") << QStringList{"on", "fail 7", "late 7"} << "late replies" << 3 << 0 << 0
                                << QStringList{"07 Mixer: communication error", "late reply from 07"};
  // The late reply at step 5 renews the tolerance: only two failures follow it, so the state of
  // step 3 holds. Being in that state already, it writes no second event.
  QTest::newRow("late replies stay while they keep coming")
      << QStringList{"on", "fail 7", "late 7", "fail 7", "late 7", "fail 7", "fail 7"} << "late replies" << 3
      << 0 << 0 << QStringList{"07 Mixer: communication error", "late reply from 07"};
  // Two failures after a late reply are tolerated; the third, at step 5, brings the error and its
  // event.
  QTest::newRow("late, then silent") << QStringList{"on", "late 7", "fail 7", "fail 7", "fail 7"}
                                     << "communication error" << 5 << 0 << 1
                                     << QStringList{"late reply from 07", "07 Mixer: communication error"};
  QTest::newRow("late, then in time") << QStringList{"on", "late 7", "ok 7"} << "ok" << 3 << 3 << 0
                                      << QStringList{"late reply from 07", "07 Mixer: answering again"};
  QTest::newRow("off-line ends the error without an event")
      << QStringList{"on", "fail 7", "off"} << "off-line" << 3 << 0 << 0
      << QStringList{"07 Mixer: communication error"};
  QTest::newRow("nothing counts while off-line")
      << QStringList{"fail 7", "late 7"} << "off-line" << 0 << 0 << 0 << QStringList{};
  // The reopening puts the row back to ok from step 3 on, though no reply has come yet.
  QTest::newRow("line lost and back")
      << QStringList{"on", "lost", "on"} << "ok" << 3 << 0 << 0
      << QStringList{"Line lost: COM1 9600 8N1", "Line reopened: COM1 9600 8N1"};
  QTest::newRow("refused") << QStringList{"refused"} << "off-line" << 0 << 0 << 0
                           << QStringList{"Line refused: /dev/ttyS0: Permission denied"};
  QTest::newRow("other indicators") << QStringList{"on", "fail 3", "fail 12", "ok 7"} << "ok" << 1 << 4 << 2
                                    << QStringList{"03 Hopper: communication error",
                                                   "12 Bagger: communication error"};
  QTest::newRow("an address without a row")
      << QStringList{"on", "fail 8"} << "ok" << 1 << 0 << 0 << QStringList{};
}

void tst_LineHealth::states()
{
  QFETCH(QStringList, steps);
  QFETCH(QString, state);
  QFETCH(int, sinceSecond);
  QFETCH(int, lastGoodSecond);
  QFETCH(int, failing);
  QFETCH(QStringList, events);

  CEventLog log;
  CLineHealth health(&log);
  Play(health, steps);
  const CIndicatorHealth* pRow = health.GetRow(7);
  QVERIFY(pRow);
  QCOMPARE(CIndicatorHealth::StateText(pRow->m_nState), state);
  QCOMPARE(pRow->m_since, T0.addSecs(sinceSecond));
  // No step falls on second 0, so 0 is free to mean that no good reply came, which the row shows
  // as a null time.
  QCOMPARE(pRow->m_lastGood, lastGoodSecond ? T0.addSecs(lastGoodSecond) : QDateTime());
  QCOMPARE(health.GetFailingCount(), failing);
  QCOMPARE(Texts(log), events);
  // Each entry stands at the time of the step that made it, under the indicator it is about.
  for (qsizetype n = 0; n < log.GetCount(); ++n) {
    const CEventEntry& entry = log.GetAt(n);
    QCOMPARE(entry.m_nSeq, n + 1);
    QVERIFY(entry.m_time > T0);
    // The text of a late reply holds the address but no name, hence the second test on its ending.
    if (entry.m_strText.contains(QLatin1String("Mixer")) || entry.m_strText.endsWith(QLatin1String("07")))
      QCOMPARE(entry.m_nAddress, 7);
    if (entry.m_strText.startsWith(QLatin1String("Line")))
      QCOMPARE(entry.m_nAddress, 0);
  }
}

void tst_LineHealth::counts()
{
  CEventLog log;
  CLineHealth health(&log);
  Play(health, {"on", "ok 7", "fail 7", "late 7", "empty 7", "ok 7", "fail 3"});
  const CIndicatorHealth* pRow = health.GetRow(7);
  // Two good replies, the failure and the empty reply make 4 exchanges; the late reply is counted
  // on its own.
  QCOMPARE(pRow->m_nExchanges, 4u);
  QCOMPARE(pRow->m_nFailures, 1u);
  QCOMPARE(pRow->m_nLateReplies, 1u);
  QCOMPARE(health.GetRow(3)->m_nFailures, 1u);

  // A line back from lost goes on counting; a new opening starts anew.
  health.SetLineState(LINE_HEALTH_LOST, T0.addSecs(20));
  health.SetLineState(LINE_HEALTH_ONLINE, T0.addSecs(21));
  QCOMPARE(health.GetRow(7)->m_nExchanges, 4u);
  health.SetLineState(LINE_HEALTH_OFFLINE, T0.addSecs(22));
  health.SetLineState(LINE_HEALTH_ONLINE, T0.addSecs(23));
  QCOMPARE(health.GetRow(7)->m_nExchanges, 0u);
  QCOMPARE(health.GetRow(7)->m_nFailures, 0u);
  QCOMPARE(health.GetRow(7)->m_nLateReplies, 0u);
  QCOMPARE(health.GetRow(7)->m_since, T0.addSecs(23));
}

void tst_LineHealth::lineText_data()
{
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QString>("text");

  QTest::newRow("off-line") << QStringList{} << "COM1 9600 8N1 off-line";
  QTest::newRow("on-line") << QStringList{"on"} << "COM1 9600 8N1 on-line";
  QTest::newRow("lost") << QStringList{"on", "fail 3", "lost"} << "COM1 9600 8N1 line lost";
  QTest::newRow("one failing") << QStringList{"on", "fail 3"}
                               << "COM1 9600 8N1 on-line, 1 of 3 not answering";
  // Indicator 12 has gone from failing to late, which doesn't count as not answering, so 2 of 3
  // remain.
  QTest::newRow("two failing, one late") << QStringList{"on", "fail 3", "fail 7", "fail 12", "late 12"}
                                         << "COM1 9600 8N1 on-line, 2 of 3 not answering";
}

void tst_LineHealth::lineText()
{
  QFETCH(QStringList, steps);
  QFETCH(QString, text);
  // No event log is attached: the health has to work without one, even for steps that would write
  // events.
  CLineHealth health(nullptr);
  Play(health, steps);
  QCOMPARE(health.GetLineText(), text);
}

void tst_LineHealth::indicatorsFollowTheTable()
{
  CEventLog log;
  CLineHealth health(&log);
  Play(health, {"on", "fail 7"});
  QSignalSpy structure(&health, &CLineHealth::IndicatorsChanged);
  QSignalSpy line(&health, &CLineHealth::LineChanged);

  // 3 goes, 7 is renamed and keeps its state, 20 comes in as ok while on-line.
  health.SetIndicators(
      {{7, QStringLiteral("Mixer 2")}, {12, QStringLiteral("Bagger")}, {20, QStringLiteral("New")}},
      T0.addSecs(30));
  // The outer parentheses keep the commas of the braced list from splitting the macro's arguments.
  QCOMPARE(health.GetAddresses(), (QList<int>{7, 12, 20}));
  QCOMPARE(health.GetRow(3), nullptr);
  QCOMPARE(health.GetRow(7)->m_strName, QStringLiteral("Mixer 2"));
  QCOMPARE(health.GetRow(7)->m_nState, int(HEALTH_COMM_ERROR));
  QCOMPARE(health.GetRow(20)->m_nState, int(HEALTH_OK));
  QCOMPARE(health.GetRow(20)->m_since, T0.addSecs(30));
  QCOMPARE(structure.count(), 1);

  // The same set again changes nothing.
  health.SetIndicators(
      {{7, QStringLiteral("Mixer 2")}, {12, QStringLiteral("Bagger")}, {20, QStringLiteral("New")}},
      T0.addSecs(31));
  QCOMPARE(structure.count(), 1);
  // Indicator 7 is still the only one failing after both calls, so the failing count stays 1 and
  // no LineChanged comes.
  QCOMPARE(line.count(), 0);

  // A failing indicator taken out changes the count, and says so.
  health.SetIndicators({{12, QStringLiteral("Bagger")}, {20, QStringLiteral("New")}}, T0.addSecs(32));
  QCOMPARE(health.GetFailingCount(), 0);
  QCOMPARE(line.count(), 1);
}

void tst_LineHealth::recordsCountPerDay()
{
  CLineHealth health(nullptr);
  // No "on" comes first: records count while the line is off-line too, unlike exchanges.
  Play(health, {"rec 7", "rec 7"});
  QCOMPARE(health.GetRow(7)->GetRecordsOn(T0.date()), 2);
  QCOMPARE(health.GetRow(7)->GetRecordsOn(T0.date().addDays(1)), 0);
  health.NoteRecord(7, T0.addDays(1));
  QCOMPARE(health.GetRow(7)->GetRecordsOn(T0.date().addDays(1)), 1);
  // Once a record of the next day is noted, the former day's count of 2 is gone and asking for it
  // gives 0.
  QCOMPARE(health.GetRow(7)->GetRecordsOn(T0.date()), 0);
}

QTEST_GUILESS_MAIN(tst_LineHealth)
#include "tst_linehealth.moc"
