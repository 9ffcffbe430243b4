// The MQTT publisher leader in a document on-line on simulated indicators, against a private
// mosquitto broker (password file, ACL, TLS with a test CA), read back by a subscriber.

#include "core/doc/ScaleTable.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/OutputDelivery.h"
#include "sim/SimBus.h"
#include "tests/support/DocFakes.h"
#include "tests/support/MosquittoBroker.h"
#include "tests/support/MqttSubscriber.h"

#include <QSet>
#include <QtTest>

namespace {

constexpr int WAIT_MS = 20000;
constexpr quint16 MQTT_LEADER_NUMBER = 3;

struct CReport
{
  int m_nKind;
  QString m_strTarget;
  QString m_strText;
};

QList<CMqttMessage> Records(const CMqttSubscriber& subscriber, int nAddress)
{
  return subscriber.On(
      QStringLiteral("%1/%2/record").arg(MQTT_TEST_ROOT).arg(nAddress, 2, 10, QLatin1Char('0')).toUtf8());
}

QList<CMqttMessage> States(const CMqttSubscriber& subscriber, int nAddress)
{
  return subscriber.On(
      QStringLiteral("%1/%2/state").arg(MQTT_TEST_ROOT).arg(nAddress, 2, 10, QLatin1Char('0')).toUtf8());
}

// A document with polling views for the given indicators and one "MQTT publisher" measurement,
// on-line on the simulator's port; the reports it makes are kept.
struct CPublisherFixture
{
  CPublisherFixture() : doc(QStringList{QStringLiteral(WEVO_BIN_DIR "/mqtt-publisher.mlp")})
  {
    factory.m_bPolls = true;
    doc.SetScaleViewFactory(&factory);
    doc.SetPrompt(&prompt);
    doc.SetDialogs(&dialogs);
    QObject::connect(&doc, &CWevoDoc::OutputReport,
                     [this](int nKind, const QString& strTarget, qsizetype, const QString& strText) {
                       m_reports << CReport{nKind, strTarget, strText};
                     });
  }
  // Settings as key=value; false with the reason in m_strError when one is refused.
  bool AddPublisher(const QStringList& settings)
  {
    CMeasurement* pMeasurement = doc.GetLeaders().CreateInstance(MQTT_LEADER_NUMBER);
    auto* pSettings = dynamic_cast<CMeasSettings*>(pMeasurement);
    if (!pSettings)
      return false;
    pMeasurement->m_strName = QStringLiteral("Plant");
    for (const QString& strSetting : settings) {
      if (!pSettings->SetSetting(strSetting.section(QLatin1Char('='), 0, 0),
                                 strSetting.section(QLatin1Char('='), 1), m_strError)) {
        delete pMeasurement;
        return false;
      }
    }
    return doc.GetMeasurements().Add(pMeasurement);
  }
  bool GoOnline(CSimBus& bus, const QList<std::pair<int, QString>>& scales)
  {
    for (const auto& [nAddress, strName] : scales) {
      CScale* pScale = doc.GetScale(nAddress);
      pScale->m_nFlags = SCALE_CONFIGURED;
      pScale->m_nRefreshMs = 100;
      pScale->m_strName = strName;
    }
    const QString strPort = bus.SlavePath();
    dialogs.m_fnSheet = [strPort](int, CSerialPageValues& values) {
      values.m_strPortName = strPort;
      values.m_bGoOnline = true;
      return true;
    };
    return doc.OnNewDocument() && doc.GetLine().IsOnline();
  }
  QStringList ReportTexts(int nKind) const
  {
    QStringList texts;
    for (const CReport& report : m_reports) {
      if (report.m_nKind == nKind)
        texts << report.m_strText;
    }
    return texts;
  }

  CFakeViewFactory factory;
  CRecordingPrompt prompt;
  CFakeDialogs dialogs;
  CWevoDoc doc;
  QList<CReport> m_reports;
  QString m_strError;
};

QStringList PublisherSettings(const CMosquittoBroker& broker, const QString& strPasswordFile)
{
  return {QStringLiteral("broker=") + broker.Url(), QStringLiteral("topic=") + MQTT_TEST_ROOT,
          QStringLiteral("username=") + MQTT_TEST_USER, QStringLiteral("password-file=") + strPasswordFile};
}

} // namespace

class tst_MqttPublisher : public QObject
{
  Q_OBJECT

private slots:
  void init();
  void recordsAndRetainedState();
  void brokerRestartLosesNothing();
  void wrongPasswordBacksOff();
  void tlsWithTestCa_data();
  void tlsWithTestCa();

private:
  QTemporaryDir m_state;
};

void tst_MqttPublisher::init()
{
  if (CMosquittoBroker::Program().isEmpty())
    QSKIP("mosquitto is missing (scripts/install-deps test installs it)");
  // The spool files go to a directory of this test, never the user's.
  QVERIFY(m_state.isValid());
  qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
}

void tst_MqttPublisher::recordsAndRetainedState()
{
  CMosquittoBroker broker;
  QVERIFY2(broker.Start(), qPrintable(broker.Log()));
  CMqttSubscriber early;
  QVERIFY(early.Start(broker.Port(), MQTT_TEST_READER, MQTT_TEST_READER_PASSWORD, "#"));
  QTRY_VERIFY_WITH_TIMEOUT(early.Subscribed(), WAIT_MS);

  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(5));
  QVERIFY(bus.AddIndicator(9));
  QVERIFY(bus.SetLoad(5, 12.34));
  QVERIFY(bus.SetLoad(9, 3.5));
  QVERIFY(bus.SetLimits(5, 10, 20));
  CPublisherFixture f;
  QVERIFY2(f.AddPublisher(PublisherSettings(broker, broker.WriteSecret("pw", MQTT_TEST_PASSWORD))),
           qPrintable(f.m_strError));
  // Address 7 is configured but silent: its state says so.
  QVERIFY(f.GoOnline(bus, {{5, QStringLiteral("Hopper")}, {7, QStringLiteral("Mixer")}, {9, QString()}}));

  const QByteArray status = (MQTT_TEST_ROOT + QStringLiteral("/status")).toUtf8();
  QTRY_VERIFY_WITH_TIMEOUT(!early.On(status).isEmpty(), WAIT_MS);
  QCOMPARE(early.On(status).last().m_payload, QByteArray("online"));

  // A subscriber that comes later gets every indicator's latest state at once, retained.
  QTRY_VERIFY_WITH_TIMEOUT(!States(early, 5).isEmpty() && !States(early, 7).isEmpty() &&
                               !States(early, 9).isEmpty() &&
                               States(early, 5).last().Json().contains(QStringLiteral("limits")),
                           WAIT_MS);
  CMqttSubscriber late;
  QVERIFY(late.Start(broker.Port(), MQTT_TEST_READER, MQTT_TEST_READER_PASSWORD, "#"));
  QTRY_VERIFY_WITH_TIMEOUT(
      !States(late, 5).isEmpty() && !States(late, 7).isEmpty() && !States(late, 9).isEmpty(), WAIT_MS);
  for (int nAddress : {5, 7, 9})
    QVERIFY(States(late, nAddress).first().m_bRetained);
  const QJsonObject state5 = States(late, 5).first().Json();
  QCOMPARE(state5.value("version").toInt(), 1);
  QCOMPARE(state5.value("address").toInt(), 5);
  QCOMPARE(state5.value("name").toString(), QStringLiteral("Hopper"));
  QCOMPARE(state5.value("display").toString(), QStringLiteral("12.34"));
  QCOMPARE(state5.value("commError").toBool(), false);
  QVERIFY(state5.value("lamps").toObject().value("accept").toBool());
  QVERIFY(state5.value("lamps").toObject().value("kg").toBool());
  QVERIFY(!state5.value("lamps").toObject().value("motion").toBool());
  QCOMPARE(state5.value("limits").toObject().value("under").toObject().value("value").toDouble(), 10.0);
  QCOMPARE(state5.value("limits").toObject().value("over").toObject().value("text").toString(),
           QStringLiteral("20.00 kg"));
  QVERIFY(!state5.value("lastGoodReply").toString().isEmpty());
  QCOMPARE(States(late, 9).first().Json().value("display").toString(), QStringLiteral("3.50"));
  const QJsonObject state7 = States(late, 7).first().Json();
  QCOMPARE(state7.value("commError").toBool(), true);
  QVERIFY(state7.value("lastGoodReply").isNull());
  QVERIFY(!state7.contains(QStringLiteral("display")));
  QCOMPARE(late.On(status).first().m_payload, QByteArray("online"));

  // Unchanged indicators are polled on and on, yet a state is sent only when it differs from the
  // one before in more than its times (a reply lost on a busy machine is such a change).
  const qsizetype nStates9 = States(early, 9).size();
  const int nPolls = bus.RequestCount();
  QTRY_VERIFY_WITH_TIMEOUT(bus.RequestCount() > nPolls + 60, WAIT_MS);
  const QList<CMqttMessage> quiet = States(early, 9);
  QVERIFY2(quiet.size() - nStates9 < 10, qPrintable(QString::number(quiet.size() - nStates9)));
  for (qsizetype i = 1; i < quiet.size(); ++i) {
    QJsonObject previous = quiet.at(i - 1).Json();
    QJsonObject current = quiet.at(i).Json();
    for (const char* pTime : {"time", "lastGoodReply"}) {
      previous.remove(QLatin1String(pTime));
      current.remove(QLatin1String(pTime));
    }
    QVERIFY2(previous != current, quiet.at(i).m_payload.constData());
  }
  // A change is.
  QVERIFY(bus.SetLoad(9, 4.25));
  QTRY_VERIFY_WITH_TIMEOUT(
      States(early, 9).last().Json().value("display").toString() == QStringLiteral("4.25"), WAIT_MS);

  // One record message per printout, under its indicator's address, not retained.
  QVERIFY(bus.QueuePrintout(5));
  QVERIFY(bus.QueuePrintout(9));
  QVERIFY(bus.QueuePrintout(5));
  QTRY_VERIFY_WITH_TIMEOUT(Records(early, 5).size() == 2 && Records(early, 9).size() == 1, WAIT_MS);
  const QJsonObject record = Records(early, 5).first().Json();
  QCOMPARE(record.value("version").toInt(), 1);
  QCOMPARE(record.value("address").toInt(), 5);
  QCOMPARE(record.value("name").toString(), QStringLiteral("Hopper"));
  QCOMPARE(record.value("gross").toObject().value("value").toDouble(), 12.34);
  QCOMPARE(record.value("gross").toObject().value("text").toString(), QStringLiteral("12.34 kg"));
  QCOMPARE(record.value("gross").toObject().value("valid").toBool(), true);
  QVERIFY(!Records(early, 5).first().m_bRetained);
  QSet<QString> ids;
  for (const CMqttMessage& message : Records(early, 5) + Records(early, 9))
    ids << message.Json().value("id").toString();
  QCOMPARE(ids.size(), 3);
  QVERIFY(!ids.contains(QString()));
  QCOMPARE(Records(early, 9).first().Json().value("gross").toObject().value("value").toDouble(), 4.25);
  QVERIFY(Records(early, 7).isEmpty());

  // A clean end says offline, retained for whoever comes later.
  f.doc.OnCloseDocument();
  f.doc.GetMeasurements().RemoveAll();
  QTRY_VERIFY_WITH_TIMEOUT(early.On(status).last().m_payload == QByteArray("offline"), WAIT_MS);
  QVERIFY(f.ReportTexts(OUTPUT_REPORT_FAILED).isEmpty());
}

void tst_MqttPublisher::brokerRestartLosesNothing()
{
  CMosquittoBroker broker;
  QVERIFY2(broker.Start(), qPrintable(broker.Log()));
  // Its session outlives the restart, so what is published while it reconnects waits for it.
  CMqttSubscriber subscriber("wevo-test-restart");
  QVERIFY(subscriber.Start(broker.Port(), MQTT_TEST_READER, MQTT_TEST_READER_PASSWORD, "wevo/test/+/record"));
  QTRY_VERIFY_WITH_TIMEOUT(subscriber.Subscribed(), WAIT_MS);

  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(3));
  CPublisherFixture f;
  QVERIFY2(f.AddPublisher(PublisherSettings(broker, broker.WriteSecret("pw", MQTT_TEST_PASSWORD))),
           qPrintable(f.m_strError));
  QVERIFY(f.GoOnline(bus, {{3, QStringLiteral("Filler")}}));
  QVERIFY(bus.QueuePrintout(3));
  QTRY_VERIFY_WITH_TIMEOUT(Records(subscriber, 3).size() == 1, WAIT_MS);

  // Printouts while the broker is away are kept, reported once, and published when it is back.
  broker.Stop();
  for (int i = 0; i < 4; ++i) {
    QVERIFY(bus.SetLoad(3, 10 + i));
    QVERIFY(bus.QueuePrintout(3));
    const int nBefore = bus.RequestCount();
    QTRY_VERIFY_WITH_TIMEOUT(bus.RequestCount() > nBefore + 6, WAIT_MS);
  }
  QTRY_VERIFY_WITH_TIMEOUT(!f.ReportTexts(OUTPUT_REPORT_FAILED).isEmpty(), WAIT_MS);
  QVERIFY2(broker.Restart(), qPrintable(broker.Log()));
  QTRY_VERIFY_WITH_TIMEOUT(!f.ReportTexts(OUTPUT_REPORT_RECOVERED).isEmpty(), WAIT_MS);

  // Every record at least once (a repeat carries the same id), first arrivals in printing order.
  QStringList order;
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        order.clear();
        for (const CMqttMessage& message : Records(subscriber, 3)) {
          const QString strId = message.Json().value("id").toString();
          if (!order.contains(strId))
            order << strId;
        }
        return order.size() == 5;
      }(),
      WAIT_MS);
  QList<double> grosses;
  for (const QString& strId : order) {
    for (const CMqttMessage& message : Records(subscriber, 3)) {
      if (message.Json().value("id").toString() == strId) {
        grosses << message.Json().value("gross").toObject().value("value").toDouble();
        break;
      }
    }
  }
  QCOMPARE(grosses.mid(1), (QList<double>{10, 11, 12, 13}));
  // The outage is told once for the records, however often the broker was tried.
  QStringList recordFailures;
  for (const QString& strText : f.ReportTexts(OUTPUT_REPORT_FAILED)) {
    if (strText.contains(QStringLiteral("takes no records")))
      recordFailures << strText;
  }
  QVERIFY2(recordFailures.size() == 1, qPrintable(f.ReportTexts(OUTPUT_REPORT_FAILED).join('\n')));
  QTRY_VERIFY2_WITH_TIMEOUT(
      f.ReportTexts(OUTPUT_REPORT_RECOVERED).join('\n').contains(QStringLiteral("kept records published: 4")),
      qPrintable(f.ReportTexts(OUTPUT_REPORT_RECOVERED).join('\n')), WAIT_MS);
  QVERIFY(f.ReportTexts(OUTPUT_REPORT_LOST).isEmpty());
}

void tst_MqttPublisher::wrongPasswordBacksOff()
{
  CMosquittoBroker broker;
  QVERIFY2(broker.Start(), qPrintable(broker.Log()));
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(1));
  CPublisherFixture f;
  QVERIFY2(
      f.AddPublisher(PublisherSettings(broker, broker.WriteSecret("pw", QStringLiteral("not-the-password")))),
      qPrintable(f.m_strError));
  QVERIFY(f.GoOnline(bus, {{1, QStringLiteral("Scale")}}));

  const auto refusals = [&broker] {
    int nCount = 0;
    for (const QString& strLine : broker.LogLines())
      nCount += strLine.contains(QStringLiteral("not authorised")) ? 1 : 0;
    return nCount;
  };
  QTRY_VERIFY2_WITH_TIMEOUT(refusals() >= 1, qPrintable(broker.LogLines().join('\n')), WAIT_MS);
  QElapsedTimer timer;
  timer.start();
  QTRY_VERIFY_WITH_TIMEOUT(refusals() >= 3, WAIT_MS);
  // Pauses of one and then two seconds between the tries: a tight loop would have made hundreds.
  QVERIFY2(timer.elapsed() >= 2500, qPrintable(QString::number(timer.elapsed())));
  QVERIFY(refusals() <= 4);
  // The user is told once, with the broker's reason, not at every try; the password is not shown.
  QTRY_VERIFY_WITH_TIMEOUT(!f.ReportTexts(OUTPUT_REPORT_FAILED).isEmpty(), WAIT_MS);
  const QStringList failures = f.ReportTexts(OUTPUT_REPORT_FAILED);
  QCOMPARE(failures.size(), 1);
  QVERIFY2(failures.first().contains(QStringLiteral("not authorised")), qPrintable(failures.first()));
  QVERIFY(!failures.first().contains(QStringLiteral("not-the-password")));
  QCOMPARE(f.m_reports.first().m_strTarget, QStringLiteral("Plant"));
}

void tst_MqttPublisher::tlsWithTestCa_data()
{
  QTest::addColumn<bool>("withCa");
  QTest::addColumn<QString>("reported");

  QTest::newRow("test CA") << true << QString();
  // The broker's certificate is of no authority the system knows.
  QTest::newRow("system CAs only") << false << QStringLiteral("TLS");
}

void tst_MqttPublisher::tlsWithTestCa()
{
  QFETCH(bool, withCa);
  QFETCH(QString, reported);
  CMosquittoBroker broker;
  QVERIFY2(broker.Start(true), qPrintable(broker.Log()));
  CMqttSubscriber subscriber;
  QVERIFY(subscriber.Start(broker.Port(), MQTT_TEST_READER, MQTT_TEST_READER_PASSWORD, "#"));
  QTRY_VERIFY_WITH_TIMEOUT(subscriber.Subscribed(), WAIT_MS);

  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(2));
  CPublisherFixture f;
  QStringList settings = PublisherSettings(broker, broker.WriteSecret("pw", MQTT_TEST_PASSWORD));
  settings[0] = QStringLiteral("broker=") + broker.TlsUrl();
  if (withCa)
    settings << QStringLiteral("ca-file=") + broker.CaFile();
  QVERIFY2(f.AddPublisher(settings), qPrintable(f.m_strError));
  QVERIFY(f.GoOnline(bus, {{2, QStringLiteral("Tls")}}));
  QVERIFY(bus.QueuePrintout(2));
  if (reported.isEmpty()) {
    QTRY_VERIFY_WITH_TIMEOUT(Records(subscriber, 2).size() == 1, WAIT_MS);
    QCOMPARE(Records(subscriber, 2).first().Json().value("address").toInt(), 2);
    QVERIFY2(f.ReportTexts(OUTPUT_REPORT_FAILED).isEmpty(),
             qPrintable(f.ReportTexts(OUTPUT_REPORT_FAILED).join('\n')));
  } else {
    QTRY_VERIFY2_WITH_TIMEOUT(f.ReportTexts(OUTPUT_REPORT_FAILED).join('\n').contains(reported),
                              qPrintable(f.ReportTexts(OUTPUT_REPORT_FAILED).join('\n')), WAIT_MS);
    QVERIFY(Records(subscriber, 2).isEmpty());
  }
}

QTEST_GUILESS_MAIN(tst_MqttPublisher)
#include "tst_mqttpublisher.moc"
