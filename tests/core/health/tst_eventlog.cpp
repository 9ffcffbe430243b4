/*
 * Checks an event log through its public calls: entries are numbered from 1 in the order added, an
 * addition is signalled with its entry, a reader can ask for what came after a number it knows,
 * and the oldest entries go once the limit is reached. Each test fills a log of its own, so the
 * numbers start afresh. The since test takes its cases from a data function, and Seqs reduces the
 * entries returned to their numbers for the comparison.
 */
#include "core/health/EventLog.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QDateTime T0(QDate(2026, 3, 2), QTime(8, 0, 0));

QList<qint64> Seqs(const QList<CEventEntry>& entries)
{
  QList<qint64> seqs;
  for (const CEventEntry& entry : entries)
    seqs << entry.m_nSeq;
  return seqs;
}

} // namespace

class tst_EventLog : public QObject
{
  Q_OBJECT

private slots:
  void addedInOrder();
  void since_data();
  void since();
  void boundedToTheLimit();
};

void tst_EventLog::addedInOrder()
{
  CEventLog log;
  QSignalSpy added(&log, &CEventLog::Added);
  QCOMPARE(log.GetLastSeq(), 0);
  QCOMPARE(log.Add(EVENT_COMM_ERROR, 7, QStringLiteral("07 Mixer: communication error"), T0), 1);
  QCOMPARE(log.Add(EVENT_LINE_LOST, 0, QStringLiteral("Line lost: COM1 9600 8N1"), T0.addSecs(5)), 2);
  QCOMPARE(log.GetCount(), 2);
  QCOMPARE(log.GetLastSeq(), 2);
  const CEventEntry& first = log.GetAt(0);
  QCOMPARE(first.m_nKind, int(EVENT_COMM_ERROR));
  QCOMPARE(first.m_nAddress, 7);
  QCOMPARE(first.m_time, T0);
  QCOMPARE(first.m_strText, QStringLiteral("07 Mixer: communication error"));
  QCOMPARE(added.count(), 2);
  // The spy keeps one argument list per signal: at(1) is the second Add, at(0) the entry it
  // carried.
  const CEventEntry signalled = added.at(1).at(0).value<CEventEntry>();
  QCOMPARE(signalled.m_nSeq, 2);
  QCOMPARE(signalled.m_strText, QStringLiteral("Line lost: COM1 9600 8N1"));
  QCOMPARE(CEventEntry::KindKey(EVENT_LINE_LOST), QStringLiteral("lineLost"));
  // A kind without a key gives an empty string.
  QCOMPARE(CEventEntry::KindKey(999), QString());
}

void tst_EventLog::since_data()
{
  QTest::addColumn<int>("added");
  QTest::addColumn<qint64>("since");
  QTest::addColumn<QList<qint64>>("expected");

  QTest::newRow("empty") << 0 << qint64(0) << QList<qint64>{};
  QTest::newRow("all") << 3 << qint64(0) << QList<qint64>{1, 2, 3};
  QTest::newRow("the newer ones") << 3 << qint64(1) << QList<qint64>{2, 3};
  QTest::newRow("none newer") << 3 << qint64(3) << QList<qint64>{};
  QTest::newRow("a number from the future") << 3 << qint64(9) << QList<qint64>{};
}

void tst_EventLog::since()
{
  QFETCH(int, added);
  QFETCH(qint64, since);
  QFETCH(QList<qint64>, expected);
  CEventLog log;
  for (int n = 0; n < added; ++n)
    log.Add(EVENT_SETTINGS, 0, QString::number(n), T0);
  QCOMPARE(Seqs(log.GetSince(since)), expected);
}

void tst_EventLog::boundedToTheLimit()
{
  CEventLog log;
  for (qsizetype n = 0; n < EVENTLOG_LIMIT + 5; ++n)
    log.Add(EVENT_COMM_ERROR, 1, QString::number(n), T0);
  QCOMPARE(log.GetCount(), EVENTLOG_LIMIT);
  // Text n goes with number n + 1. Five additions beyond the limit push out numbers 1 to 5, so the
  // oldest entry left is number 6 with the text "5".
  QCOMPARE(log.GetAt(0).m_nSeq, 6);
  QCOMPARE(log.GetAt(0).m_strText, QStringLiteral("5"));
  QCOMPARE(log.GetLastSeq(), EVENTLOG_LIMIT + 5);
  QCOMPARE(log.GetAt(log.GetCount() - 1).m_strText, QString::number(EVENTLOG_LIMIT + 4));
  // Asking since a dropped entry gives every entry held; since a held one, those after it.
  const QList<CEventEntry> held = log.GetSince(2);
  QCOMPARE(held.size(), EVENTLOG_LIMIT);
  QCOMPARE(held.first().m_nSeq, 6);
  // The last number is the limit + 5, so only the limit + 4 and the limit + 5 are newer.
  QCOMPARE(log.GetSince(EVENTLOG_LIMIT + 3).size(), 2);
}

QTEST_GUILESS_MAIN(tst_EventLog)
#include "tst_eventlog.moc"
