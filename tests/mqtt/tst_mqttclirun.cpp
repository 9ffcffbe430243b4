// wevo-cli sets up and runs the MQTT publisher against simulated indicators on a pty and a
// private mosquitto: one record message per printout under its address, a retained state per
// indicator that a later subscriber sees at once, offline at the end, and no password anywhere.

#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"
#include "tests/support/MosquittoBroker.h"
#include "tests/support/MqttSubscriber.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Limit for each single wait in milliseconds, not for the whole test.
constexpr int WAIT_MS = 30000;

// The address is padded to two digits, so address 1 and "state" give the test root followed by
// /01/state.
QByteArray Topic(int nAddress, const char* pKind)
{
  return QStringLiteral("%1/%2/%3")
      .arg(MQTT_TEST_ROOT)
      .arg(nAddress, 2, 10, QLatin1Char('0'))
      .arg(QLatin1String(pKind))
      .toUtf8();
}

} // namespace

class tst_MqttCliRun : public QObject
{
  Q_OBJECT

private slots:
  void runPublishesRecordsAndState();
};

// Runs the whole path in one test: broker and first subscriber, simulated indicators, set-up by
// command line, the publisher as its own process, printouts, a late subscriber and an orderly
// stop.
void tst_MqttCliRun::runPublishesRecordsAndState()
{
  if (CMosquittoBroker::Program().isEmpty())
    QSKIP("mosquitto is missing (scripts/install-deps test installs it)");
  CMosquittoBroker broker;
  QVERIFY2(broker.Start(), qPrintable(broker.Log()));
  CMqttSubscriber early;
  // This subscriber must be in place before the publisher starts. Record messages are not
  // retained, so one that is sent before the subscription would never be seen. "#" takes in every
  // topic of the test.
  QVERIFY(early.Start(broker.Port(), MQTT_TEST_READER, MQTT_TEST_READER_PASSWORD, "#"));
  QTRY_VERIFY_WITH_TIMEOUT(early.Subscribed(), WAIT_MS);

  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(1));
  QVERIFY(bus.AddIndicator(2));
  // These loads are looked for again at the end of the path: 250 as the gross value of a record
  // and 7.5 as the display text "7.50".
  QVERIFY(bus.SetLoad(1, 250));
  QVERIFY(bus.SetLoad(2, 7.5));
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString strSetup = dir.filePath(QStringLiteral("plant.rv3"));
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_scales = {{1, QStringLiteral("Intake"), 250}, {2, QStringLiteral("Outlet"), 250}};
  QVERIFY(setup.Write(strSetup));

  // The set-up as the README gives it: one command names the leader and its settings.
  const QString strPasswordFile = broker.WriteSecret(QStringLiteral("wevo.pw"), MQTT_TEST_PASSWORD);
  const CCliResult set = RunCli({"set", strSetup, "measurement", "Net", "--leader", "MQTT publisher", "--set",
                                 "broker=" + broker.Url(), "--set", "topic=" + MQTT_TEST_ROOT, "--set",
                                 "username=" + MQTT_TEST_USER, "--set", "password-file=" + strPasswordFile});
  QVERIFY2(set.nExit == 0, set.err.constData());
  QFile stored(strSetup);
  QVERIFY(stored.open(QIODevice::ReadOnly));
  // The set-up file may name the password file but must not hold the password; the dump below is
  // held to the same.
  QVERIFY(!stored.readAll().contains(MQTT_TEST_PASSWORD.toUtf8()));
  const CCliResult dump = RunCli({"dump", strSetup});
  QCOMPARE(dump.nExit, 0);
  QVERIFY2(dump.out.contains(strPasswordFile.toUtf8()) && !dump.out.contains(MQTT_TEST_PASSWORD.toUtf8()),
           dump.out.constData());

  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Points the program's state directory into the temporary one, so a run neither reads nor leaves
  // anything in the user's own.
  env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
  run.setProcessEnvironment(env);
  run.start(CliProgramPath(), {QStringLiteral("run"), strSetup});
  QVERIFY(run.waitForStarted());

  QByteArray err;
  // Reading standard error empties it, so each call appends to err and returns all text so far
  // along with the broker's log.
  const auto told = [&] {
    err += run.readAllStandardError();
    return QString::fromLocal8Bit(err) + QStringLiteral("\nbroker: ") + broker.Log();
  };
  // Waits until both indicators have been read and published before any printout is queued.
  QTRY_VERIFY2_WITH_TIMEOUT(!early.On(Topic(1, "state")).isEmpty() && !early.On(Topic(2, "state")).isEmpty(),
                            qPrintable(told()), WAIT_MS);
  // Address and number of printouts. The counts differ so that records filed under the wrong
  // address would show.
  const QList<std::pair<int, int>> printouts = {{1, 3}, {2, 2}};
  for (const auto& [nAddress, nCount] : printouts) {
    for (int i = 0; i < nCount; ++i)
      QVERIFY(bus.QueuePrintout(nAddress));
  }
  QTRY_VERIFY_WITH_TIMEOUT(
      early.On(Topic(1, "record")).size() >= 3 && early.On(Topic(2, "record")).size() >= 2, WAIT_MS);

  // A subscriber that connects later sees every indicator's state at once.
  CMqttSubscriber late;
  QVERIFY(late.Start(broker.Port(), MQTT_TEST_READER, MQTT_TEST_READER_PASSWORD, "#"));
  QTRY_VERIFY_WITH_TIMEOUT(!late.On(Topic(1, "state")).isEmpty() && !late.On(Topic(2, "state")).isEmpty(),
                           WAIT_MS);
  QCOMPARE(late.On(Topic(1, "state")).first().Json().value("name").toString(), QStringLiteral("Intake"));
  QCOMPARE(late.On(Topic(2, "state")).first().Json().value("display").toString(), QStringLiteral("7.50"));
  // Records were already published by now, so their absence here shows that they are not retained,
  // unlike the states.
  QVERIFY(late.On(Topic(1, "record")).isEmpty());

  // Stopped as a service is: the records are out, and the line says it is offline.
  run.terminate();
  QVERIFY(run.waitForFinished(WAIT_MS));
  // A normal exit means that the program handled the request to stop and was not ended by the
  // signal itself.
  QCOMPARE(run.exitStatus(), QProcess::NormalExit);
  // Called only to collect what was written up to the exit, so that the password check below
  // covers the complete error output.
  told();
  QVERIFY2(run.exitCode() == 0, err.constData());
  QVERIFY(!err.contains(MQTT_TEST_PASSWORD.toUtf8()));
  const QByteArray status = (MQTT_TEST_ROOT + QStringLiteral("/status")).toUtf8();
  // The topic may have carried other payloads during the run, so the last message is the one that
  // counts.
  QTRY_VERIFY_WITH_TIMEOUT(!early.On(status).isEmpty() && early.On(status).last().m_payload == "offline",
                           WAIT_MS);
  for (const auto& [nAddress, nCount] : printouts) {
    const QList<CMqttMessage> records = early.On(Topic(nAddress, "record"));
    // The earlier wait accepted more messages than expected; now that the program has ended, the
    // number must match exactly, which rules out duplicates.
    QCOMPARE(records.size(), nCount);
    for (const CMqttMessage& record : records)
      QCOMPARE(record.Json().value("address").toInt(), nAddress);
  }
  QCOMPARE(early.On(Topic(1, "record")).first().Json().value("gross").toObject().value("value").toDouble(),
           250.0);
}

// No widgets are used, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(tst_MqttCliRun)
#include "tst_mqttclirun.moc"
