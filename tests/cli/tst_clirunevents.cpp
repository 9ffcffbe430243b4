/*
 * Runs the command-line program as a child process against a simulated line and checks what it
 * tells about trouble there. Each test writes a set-up file that names a pty or a scripted server
 * as its port, starts `run` on it and compares the output with the expected texts. Every scenario
 * is played with and without `--events`: the plain rows check the stderr lines, the others the
 * JSON log events on stdout. Runs without a time limit must be terminated by the test, and their
 * pipes read to the end, before lines are counted.
 */
#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"
#include "tests/support/HeldPty.h"
#include "tests/support/ScriptedRfc2217Server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts `wevo-cli run FILE`, with --events when asked.
void StartRun(QProcess& process, const QString& strPath, bool bEvents)
{
  QStringList args{"run", strPath};
  if (bEvents)
    args << "--events";
  // Returns before the program is up, so callers wait for the start themselves. No `--for` is
  // passed: the run goes on until the test terminates it.
  process.start(CliProgramPath(), args);
}

// The kinds of the log events among the JSON lines a run wrote with --events, in order.
QStringList LogKinds(const QByteArray& output)
{
  QStringList kinds;
  for (const QByteArray& line : output.split('\n')) {
    // The piece after the last newline is empty and parses to a null document, whose object has no
    // "event"; it is skipped like a line of another kind.
    const QJsonObject event = QJsonDocument::fromJson(line).object();
    if (event.value("event").toString() == QLatin1String("log"))
      kinds << event.value("kind").toString();
  }
  return kinds;
}

} // namespace

// A run's stderr lines and its `--events` carry the document's event log, with the same texts the
// desktop's Events window shows.
class tst_CliRunEvents : public QObject
{
  Q_OBJECT

private slots:
  void init() { QVERIFY(m_dir.isValid()); }
  void silentIndicatorTold_data();
  void silentIndicatorTold();
  void lostLineTold_data();
  void lostLineTold();
  void lateServerTold_data();
  void lateServerTold();

private:
  // Shared by all tests and data rows and removed with the test object. Each test has its own file
  // name in it, which its rows write again.
  QTemporaryDir m_dir;
};

void tst_CliRunEvents::silentIndicatorTold_data()
{
  QTest::addColumn<bool>("events");
  QTest::newRow("stderr lines") << false;
  QTest::newRow("--events") << true;
}

void tst_CliRunEvents::silentIndicatorTold()
{
  QFETCH(bool, events);
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(1));
  QVERIFY(bus.AddIndicator(2));
  CSimFaults silent;
  silent.m_bSilent = true;
  // Set before the run starts, so indicator 2 does not answer even its first query, while
  // indicator 1 works normally on the same line.
  QVERIFY(bus.SetFaults(2, silent));

  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_scales = {{1, QStringLiteral("Hopper"), 200}, {2, QStringLiteral("Mixer"), 200}};
  const QString strPath = m_dir.filePath(QStringLiteral("events.rv3"));
  QVERIFY(setup.Write(strPath));

  QStringList args{"run", strPath, "--for", "3"};
  if (events)
    args << "--events";
  const CCliResult result = RunCli(args);
  QVERIFY(result.bFinished);
  // A silent indicator is something to report, not a failure of the run: the exit code stays 0.
  QCOMPARE(result.nExit, 0);

  const QString strText = QStringLiteral("02 Mixer: communication error");
  if (!events) {
    // One stamped line for the indicator that never answers; none for the one that does.
    const QStringList lines = QString::fromUtf8(result.err).split(QLatin1Char('\n'));
    QCOMPARE(lines.filter(strText).size(), 1);
    // Two blanks part the stamp from the text, and nothing may follow the text. The stamp itself
    // differs from run to run and is not compared.
    QVERIFY2(lines.filter(strText).first().endsWith(QStringLiteral("  ") + strText), result.err.constData());
    QCOMPARE(lines.filter(QStringLiteral("Hopper")).size(), 0);
    QVERIFY2(result.err.contains("indicators that stopped answering: 1."), result.err.constData());
    return;
  }
  QList<QJsonObject> logged;
  for (const QByteArray& line : result.out.split('\n')) {
    const QJsonObject event = QJsonDocument::fromJson(line).object();
    if (event.value("event").toString() == QLatin1String("log"))
      logged << event;
  }
  // One event for three seconds of silence: the error is logged when it begins, not for each query
  // that fails. As the only event it also has sequence number 1.
  QCOMPARE(logged.size(), 1);
  QCOMPARE(logged[0].value("kind").toString(), QStringLiteral("commError"));
  QCOMPARE(logged[0].value("address").toInt(), 2);
  QCOMPARE(logged[0].value("seq").toInteger(), 1);
  QCOMPARE(logged[0].value("text").toString(), strText);
  QVERIFY(QDateTime::fromString(logged[0].value("time").toString(), Qt::ISODateWithMs).isValid());
}

void tst_CliRunEvents::lostLineTold_data()
{
  QTest::addColumn<bool>("events");
  QTest::addColumn<bool>("link"); // the port is a link the simulator points at its next pty
  QTest::newRow("pty gone, stderr lines") << false << false;
  QTest::newRow("pty gone, --events") << true << false;
  QTest::newRow("another pty at the name, stderr lines") << false << true;
  QTest::newRow("another pty at the name, --events") << true << true;
}

void tst_CliRunEvents::lostLineTold()
{
  QFETCH(bool, events);
  QFETCH(bool, link);
  CSimBus bus;
  QVERIFY(bus.OpenPty(link ? m_dir.filePath(QStringLiteral("line")) : QString()));
  QVERIFY(bus.AddIndicator(1));
  // Held, the first pty's number stays taken, so the next one is another device at the link.
  const CHeldPty first(bus.SlavePath());
  QVERIFY(first.IsHeld());
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_scales = {{1, QStringLiteral("Hopper"), 200}};
  const QString strPath = m_dir.filePath(QStringLiteral("lost.rv3"));
  QVERIFY(setup.Write(strPath));

  QProcess process;
  StartRun(process, strPath, events);
  QVERIFY(process.waitForStarted());
  // The first request shows that the run has opened the port and is polling. Hanging up earlier
  // would test a port that fails to open, not a line that is lost.
  QVERIFY(bus.WaitForRequest(0, 60000));
  bus.HangUp(200);
  const QString strLost = QStringLiteral("Line lost: ") + setup.m_strPort + QStringLiteral(" 9600 8N1");
  const QString strRefused = QStringLiteral("Line refused: ") + setup.m_strPort +
                             QStringLiteral(" is now another device; reconnect in Settings");
  QByteArray err;
  // Wait for the last message the row expects. With the link the loss is told first and the
  // refusal after it, so stopping at the loss could end the run too early.
  const QString strAwaited = link ? strRefused : strLost;
  // The macro evaluates its expression again on each try, so every try appends what has arrived
  // since. A message split over two reads is still found, because the search covers all of the
  // collected text.
  QTRY_VERIFY2_WITH_TIMEOUT((err += process.readAllStandardError()).contains(strAwaited.toUtf8()),
                            err.constData(), 60000);
  process.terminate();
  QVERIFY(process.waitForFinished(60000));
  QCOMPARE(process.exitCode(), 0);
  // Takes what was written between the last try and the exit; without it the counts below could
  // miss a repeated line.
  err += process.readAllStandardError();

  // One line each, with the event's own text; a pty gone by its own path never comes back.
  const QStringList lines = QString::fromUtf8(err).split(QLatin1Char('\n'));
  QCOMPARE(lines.filter(strLost).size(), 1);
  QCOMPARE(lines.filter(strRefused).size(), link ? 1 : 0);
  QCOMPARE(lines.filter(QStringLiteral("Line reopened")).size(), 0);
  if (!events)
    return;
  // The whole list is compared, so an event of another kind, such as a commError for the indicator
  // on the lost line, would fail the test too.
  QCOMPARE(LogKinds(process.readAllStandardOutput()),
           link ? QStringList({"lineLost", "lineRefused"}) : QStringList{"lineLost"});
}

void tst_CliRunEvents::lateServerTold_data()
{
  QTest::addColumn<bool>("events");
  QTest::newRow("stderr lines") << false;
  QTest::newRow("--events") << true;
}

void tst_CliRunEvents::lateServerTold()
{
  QFETCH(bool, events);
  // A serial device server that agrees to set the line only after the run stopped waiting.
  CScriptedRfc2217Server::CScript late;
  // Longer than the run waits for the server's answer, so the refusal is told first and the
  // confirmation follows when the answer comes.
  late.m_nDelayMs = 2500;
  CScriptedRfc2217Server server({late});
  CRunSetup setup;
  setup.m_strPort = server.Url();
  setup.m_scales = {{1, QStringLiteral("Hopper"), 200}};
  const QString strPath = m_dir.filePath(QStringLiteral("late.rv3"));
  QVERIFY(setup.Write(strPath));

  QProcess process;
  StartRun(process, strPath, events);
  QVERIFY(process.waitForStarted());
  const QString strRefused = QStringLiteral("Line refused: ") + server.Url() +
                             QStringLiteral(": the server did not answer the offer to set the line; its own "
                                            "line settings apply");
  const QString strConfirmed = QStringLiteral("Line confirmed: ") + server.Url() +
                               QStringLiteral(": the server agreed late; the line settings are in force");
  QByteArray err;
  QTRY_VERIFY2_WITH_TIMEOUT((err += process.readAllStandardError()).contains(strConfirmed.toUtf8()),
                            err.constData(), 60000);
  process.terminate();
  QVERIFY(process.waitForFinished(60000));
  QCOMPARE(process.exitCode(), 0);
  err += process.readAllStandardError();

  // The silence first, then that the settings are in force after all, one line each.
  const QStringList lines = QString::fromUtf8(err).split(QLatin1Char('\n')).filter(QStringLiteral("Line "));
  QCOMPARE(lines.size(), 2);
  QVERIFY2(lines[0].endsWith(strRefused), err.constData());
  QVERIFY2(lines[1].endsWith(strConfirmed), err.constData());
  if (!events)
    return;
  // Only the kinds that begin with "line" are compared, in their order; events about the indicator
  // itself are left out here.
  QCOMPARE(LogKinds(process.readAllStandardOutput()).filter(QRegularExpression(QStringLiteral("^line"))),
           QStringList({"lineRefused", "lineConfirmed"}));
}

QTEST_GUILESS_MAIN(tst_CliRunEvents)
#include "tst_clirunevents.moc"
