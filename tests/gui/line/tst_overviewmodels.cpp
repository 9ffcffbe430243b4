/*
 * Checks two table models against the core objects they show: a CLineHealth behind the indicator
 * rows and a CEventLog behind the event rows. The row tests put a model on its core object, change
 * that object and read the rows back as text. The indicator model gathers changes and tells them
 * on Flush or on its own tick, while the event model tells an added entry at once. Clocks are set
 * by the test and times are offsets from one fixed moment, so the expected texts do not depend on
 * when the test runs.
 */
#include "core/health/EventLog.h"
#include "core/health/EventTexts.h"
#include "core/health/LineHealth.h"
#include "gui/line/EventsModel.h"
#include "gui/line/IndicatorsModel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Local time, so offsets read straight off the expected texts: T0.addSecs(4) shows as 08:00:04.
const QDateTime T0(QDate(2026, 3, 2), QTime(8, 0, 0));

QStringList RowTexts(const QAbstractItemModel& model, int nRow)
{
  // data() is called with its default display role, so the texts are those a view would paint.
  QStringList texts;
  for (int nColumn = 0; nColumn < model.columnCount(); ++nColumn)
    texts << model.data(model.index(nRow, nColumn)).toString();
  return texts;
}

} // namespace

// The Indicators and Events windows' models: the health table's and the log's changes in, the rows
// a person reads out.
class tst_OverviewModels : public QObject
{
  Q_OBJECT

private slots:
  void rows_data();
  void rows();
  void onlyChangedRowsAreTold();
  void ageText_data();
  void ageText();
  void eventsFollowTheLog();
};

void tst_OverviewModels::rows_data()
{
  QTest::addColumn<int>("address");
  // After address, name and state come the time of the last state change, the age of the last
  // answer, then exchanges, failures, late replies and records. Hopper last answered at 08:00:03,
  // so at 08:00:30 its age is 27 s; the records at :06 and :07 do not make it younger.
  QTest::addColumn<QStringList>("row");

  // The scene: on-line at 08:00:01; 3 answers at :02 and :03, 7 fails at :04, 12 is late at :05;
  // 3 prints twice. Seen at 08:00:30.
  QTest::newRow("answering") << 3
                             << QStringList{"03", "Hopper", "ok", "08:00:01", "27 s", "2", "0", "0", "2"};
  QTest::newRow("not answering") << 7 << QStringList{"07",       "Mixer", "communication error",
                                                     "08:00:04", "-",     "1",
                                                     "1",        "0",     "0"};
  // A late reply changes the state and its time but is no exchange: the exchange count stays 0 and
  // the age stays "-".
  QTest::newRow("late") << 12
                        << QStringList{"12", "Bagger", "late replies", "08:00:05", "-", "0", "0", "1", "0"};
}

void tst_OverviewModels::rows()
{
  QFETCH(int, address);
  QFETCH(QStringList, row);
  CLineHealth health(nullptr);
  health.SetPort(CEventTexts::PortText(QStringLiteral("COM1"), 9600, 0));
  health.SetIndicators(
      {{12, QStringLiteral("Bagger")}, {3, QStringLiteral("Hopper")}, {7, QStringLiteral("Mixer")}}, T0);
  CIndicatorsModel model(&health);
  // The age column is counted from this clock, so it has to stand still for the test.
  model.SetClock([] { return T0.addSecs(30); });
  health.SetLineState(LINE_HEALTH_ONLINE, T0.addSecs(1));
  health.NoteExchange(3, EXCHANGE_ANSWERED, T0.addSecs(2));
  health.NoteExchange(3, EXCHANGE_ANSWERED, T0.addSecs(3));
  health.NoteExchange(7, EXCHANGE_FAILED, T0.addSecs(4));
  health.NoteLateReply(12, T0.addSecs(5));
  health.NoteRecord(3, T0.addSecs(6));
  health.NoteRecord(3, T0.addSecs(7));
  // Tells the gathered changes now instead of waiting for the model's tick.
  model.Flush();

  // Rows in address order, whatever order the table was given.
  QCOMPARE(model.rowCount(), 3);
  QCOMPARE(model.GetAddress(0), 3);
  QCOMPARE(model.GetAddress(2), 12);
  // GetRow is the way back from address to row: 3, 7 and 12 give rows 0, 1 and 2.
  QCOMPARE(RowTexts(model, model.GetRow(address)), row);
  QCOMPARE(model.headerData(INDICATORS_COL_STATE, Qt::Horizontal).toString(), QStringLiteral("State"));
}

void tst_OverviewModels::onlyChangedRowsAreTold()
{
  CLineHealth health(nullptr);
  QMap<int, QString> names;
  for (int nAddress = 1; nAddress <= 99; ++nAddress)
    names.insert(nAddress, QStringLiteral("Scale %1").arg(nAddress));
  health.SetIndicators(names, T0);
  health.SetLineState(LINE_HEALTH_ONLINE, T0);
  CIndicatorsModel model(&health);
  // The spy starts after the table and line state are set, so it counts only what the exchanges
  // below cause.
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

  // Many exchanges of two indicators between ticks come as one change of each of their rows.
  for (int n = 0; n < 50; ++n) {
    health.NoteExchange(5, EXCHANGE_ANSWERED, T0.addSecs(n));
    health.NoteExchange(40, EXCHANGE_FAILED, T0.addSecs(n));
  }
  // The loop never returns to the event loop, so no tick can have told anything yet.
  QCOMPARE(changed.count(), 0);
  model.Flush();
  QCOMPARE(changed.count(), 2);
  QSet<int> rows;
  for (const QList<QVariant>& args : changed) {
    const QModelIndex from = args.at(0).toModelIndex();
    const QModelIndex to = args.at(1).toModelIndex();
    // Each signal must cover a single row; one range from row to row would also repaint the
    // untouched ones between.
    QCOMPARE(from.row(), to.row());
    rows << from.row();
  }
  QCOMPARE(rows, (QSet<int>{model.GetRow(5), model.GetRow(40)}));
  changed.clear();
  // Flush has emptied the set of changed rows, so a second one tells nothing.
  model.Flush();
  QCOMPARE(changed.count(), 0);

  // The next tick tells them by itself.
  health.NoteExchange(7, EXCHANGE_ANSWERED, T0);
  // Waiting runs the event loop, which lets the model's timer fire without a Flush.
  QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 5000);
}

void tst_OverviewModels::ageText_data()
{
  QTest::addColumn<int>("seconds");
  QTest::addColumn<QString>("text");
  // A negative number stands for "never": the test turns it into an invalid QDateTime.
  QTest::newRow("none") << -1 << "-";
  QTest::newRow("now") << 0 << "0 s";
  QTest::newRow("seconds") << 59 << "59 s";
  QTest::newRow("minutes") << 61 << "1 min";
  // Only the largest whole unit is shown, rounded down: 7300 s is 2 h and 100 s, hence "2 h".
  QTest::newRow("hours") << 7300 << "2 h";
}

void tst_OverviewModels::ageText()
{
  QFETCH(int, seconds);
  QFETCH(QString, text);
  const QDateTime now = T0.addSecs(10000);
  QCOMPARE(CIndicatorsModel::AgeText(seconds < 0 ? QDateTime() : now.addSecs(-seconds), now), text);
}

void tst_OverviewModels::eventsFollowTheLog()
{
  CEventLog log;
  log.Add(EVENT_SETTINGS, 0, QStringLiteral("Settings applied: COM1 9600 8N1 on-line"), T0.addDays(-1));
  // The log already holds an entry here, so the model must show what was there before it as well
  // as what is added later.
  CEventsModel model(&log);
  // This clock decides which day counts as today, 2026-03-02.
  model.SetClock([] { return T0.addSecs(60); });
  QCOMPARE(model.rowCount(), 1);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  log.Add(EVENT_COMM_ERROR, 7, QStringLiteral("07 Mixer: communication error"), T0);
  QCOMPARE(inserted.count(), 1);
  QCOMPARE(model.rowCount(), 2);
  // Yesterday's entry shows its date, today's only its time; as text both carry the date.
  QCOMPARE(RowTexts(model, 0),
           (QStringList{"2026-03-01 08:00:00", "Settings applied: COM1 9600 8N1 on-line"}));
  QCOMPARE(RowTexts(model, 1), (QStringList{"08:00:00", "07 Mixer: communication error"}));
  QCOMPARE(model.RowText(1), QStringLiteral("2026-03-02 08:00:00  07 Mixer: communication error"));

  // A full log drops its oldest row as it adds the newest.
  for (qsizetype n = log.GetCount(); n < EVENTLOG_LIMIT; ++n)
    log.Add(EVENT_COMM_RECOVERED, 7, QString::number(n), T0);
  QCOMPARE(model.rowCount(), EVENTLOG_LIMIT);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  // Pushes out the "Settings applied" entry, so the Mixer entry moves from row 1 to row 0 and the
  // new one takes the last row.
  log.Add(EVENT_LINE_LOST, 0, QStringLiteral("Line lost: COM1 9600 8N1"), T0);
  QCOMPARE(removed.count(), 1);
  QCOMPARE(model.rowCount(), EVENTLOG_LIMIT);
  QCOMPARE(RowTexts(model, 0).at(1), QStringLiteral("07 Mixer: communication error"));
  QCOMPARE(RowTexts(model, EVENTLOG_LIMIT - 1).at(1), QStringLiteral("Line lost: COM1 9600 8N1"));
}

QTEST_MAIN(tst_OverviewModels)
#include "tst_overviewmodels.moc"
