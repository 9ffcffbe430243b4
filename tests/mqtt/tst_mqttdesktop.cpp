// The desktop program runs the same MQTT publisher from the same set-up: its panels poll the
// simulated indicator, and the broker gets the state and the records. The leader's dialog takes
// the settings through the same checks as the command line.

#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/MeasurementMap.h"
#include "gui/app/MainFrame.h"
#include "gui/app/TerminalTemplate.h"
#include "leaders/mqtt/MqttPublisher.h"
#include "leaders/mqtt/MqttPublisherDlg.h"
#include "sim/SimBus.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/MosquittoBroker.h"
#include "tests/support/MqttSubscriber.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper limit in milliseconds for a wait on the broker or the program; QTRY goes on as soon as its
// condition holds.
constexpr int WAIT_MS = 20000;
// The same list goes to the document that writes the set-up and to the frame that opens it, so
// both know the publisher's leader.
const QStringList LEADERS{QStringLiteral(WEVO_BIN_DIR "/mqtt-publisher.mlp")};

} // namespace

class tst_MqttDesktop : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase()
  {
    IsolateUserSettings();
    QVERIFY(m_state.isValid());
    // Set before the first document or publisher is made, so that what is kept under the user's
    // state folder by this variable lands in m_state, which lives as long as the test object.
    qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
  }

  void desktopPublishesTheSameSetup()
  {
    if (CMosquittoBroker::Program().isEmpty())
      QSKIP("mosquitto is missing (scripts/install-deps test installs it)");
    CMosquittoBroker broker;
    QVERIFY2(broker.Start(), qPrintable(broker.Log()));
    CMqttSubscriber subscriber;
    QVERIFY(subscriber.Start(broker.Port(), MQTT_TEST_READER, MQTT_TEST_READER_PASSWORD, "#"));
    // The subscription has to stand before the program starts to publish, or early messages could
    // be missed.
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.Subscribed(), WAIT_MS);
    CSimBus bus;
    QVERIFY(bus.OpenPty());
    QVERIFY(bus.AddIndicator(4));
    QVERIFY(bus.SetLoad(4, 31.5));

    QTemporaryDir dir;
    const QString strSetup = dir.filePath(QStringLiteral("line.rv3"));
    {
      // The set-up is built and saved by a document in a block of its own. It is destroyed at the
      // closing brace, so the frame later opens the file and the same port without a second
      // document beside it.
      CWevoDoc doc(LEADERS);
      QVERIFY(doc.GetLine().SetPortName(bus.SlavePath()));
      QVERIFY(doc.GetLine().OpenPort());
      CScale* pScale = doc.GetScale(4);
      pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
      pScale->m_strName = QStringLiteral("Bagger");
      pScale->m_nRefreshMs = 250;
      CMeasurement* pMeasurement = doc.GetLeaders().CreateInstance(MQTT_LEADER_ID);
      auto* pSettings = dynamic_cast<CMeasSettings*>(pMeasurement);
      QVERIFY(pSettings);
      pMeasurement->m_strName = QStringLiteral("Net");
      QString strError;
      // WriteSecret supplies the value for password-file, so the password itself is not among the
      // settings.
      for (const auto& [strKey, strValue] :
           {std::pair{QStringLiteral("broker"), broker.Url()},
            std::pair{QStringLiteral("topic"), MQTT_TEST_ROOT},
            std::pair{QStringLiteral("username"), MQTT_TEST_USER},
            std::pair{QStringLiteral("password-file"), broker.WriteSecret("pw", MQTT_TEST_PASSWORD)}})
        QVERIFY2(pSettings->SetSetting(strKey, strValue, strError), qPrintable(strError));
      QVERIFY(doc.GetMeasurements().Add(pMeasurement));
      QVERIFY(doc.OnSaveDocument(strSetup));
    }

    // Declared before the frame, which keeps a pointer to it. Its list of texts must still be
    // empty after the frame has closed: opening, running and closing the set-up may not ask
    // anything.
    CRecordingPrompt prompt;
    CMainFrame frame(LEADERS, &prompt);
    frame.show();
    CWevoDoc* pDoc = frame.GetTerminalTemplate().OpenDocumentFile(strSetup);
    QVERIFY(pDoc);
    // The port name was set on the other document, so being online shows that it came through the
    // file.
    QVERIFY(pDoc->GetLine().IsOnline());
    const QByteArray stateTopic = (MQTT_TEST_ROOT + QStringLiteral("/04/state")).toUtf8();
    // The isEmpty check comes first because last() may not be called on an empty list. The load of
    // 31.5 must arrive as the text 31.50, as the indicator displays it.
    QTRY_VERIFY_WITH_TIMEOUT(!subscriber.On(stateTopic).isEmpty() &&
                                 subscriber.On(stateTopic).last().Json().value("display").toString() ==
                                     QStringLiteral("31.50"),
                             WAIT_MS);
    QCOMPARE(subscriber.On(stateTopic).last().Json().value("name").toString(), QStringLiteral("Bagger"));
    // Queued once the state has arrived, when the way from the indicator to the broker is known to
    // work. One printout must give exactly one record.
    QVERIFY(bus.QueuePrintout(4));
    const QByteArray recordTopic = (MQTT_TEST_ROOT + QStringLiteral("/04/record")).toUtf8();
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.On(recordTopic).size() == 1, WAIT_MS);
    QCOMPARE(subscriber.On(recordTopic).first().Json().value("gross").toObject().value("value").toDouble(),
             31.5);

    QVERIFY(frame.close());
    QTRY_VERIFY_WITH_TIMEOUT(frame.GetTerminalTemplate().GetDocuments().isEmpty(), WAIT_MS);
    const QByteArray status = (MQTT_TEST_ROOT + QStringLiteral("/status")).toUtf8();
    QTRY_VERIFY_WITH_TIMEOUT(subscriber.On(status).last().m_payload == "offline", WAIT_MS);
    QVERIFY(prompt.m_texts.isEmpty());
  }

  void dialogTakesSettingsThroughTheirChecks()
  {
    CMqttPublisher publisher(nullptr);
    QString strError;
    QVERIFY(publisher.SetSetting(QStringLiteral("broker"), QStringLiteral("mqtt://old:1883"), strError));
    CMqttPublisherDlg dlg(QStringLiteral("Net"), publisher);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.Field(QStringLiteral("broker"))->text(), QStringLiteral("mqtt://old:1883"));
    const QString strShot = QDir::temp().filePath(QStringLiteral("wevo-mqtt-dialog.png"));
    QVERIFY(dlg.grab().save(strShot));

    // A refused value is named, nothing is taken, and the dialog stays.
    dlg.Field(QStringLiteral("topic"))->setText(QStringLiteral("plant/line1"));
    dlg.Field(QStringLiteral("qos"))->setText(QStringLiteral("5"));
    CModalScript script;
    // Queued before accept(), which waits in the message box until it is answered.
    script.Answer(QMessageBox::Ok);
    dlg.accept();
    QVERIFY(script.IsDone());
    QCOMPARE(script.m_messages.size(), 1);
    QVERIFY2(script.m_messages.first().contains(QStringLiteral("0, 1 or 2")),
             qPrintable(script.m_messages.first()));
    QVERIFY(dlg.isVisible());
    QCOMPARE(publisher.GetSetting(QStringLiteral("qos")), QStringLiteral("1"));
    // plant/line1 is accepted further down, yet it is held back here because of the qos of 5: the
    // settings are taken together or not at all.
    QCOMPARE(publisher.GetSetting(QStringLiteral("topic")), QString());

    // The topic is still in its field from the first try, so correcting the qos is enough for both
    // to be taken.
    dlg.Field(QStringLiteral("qos"))->setText(QStringLiteral("2"));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(dlg.IsChanged());
    QCOMPARE(publisher.GetSetting(QStringLiteral("qos")), QStringLiteral("2"));
    QCOMPARE(publisher.GetSetting(QStringLiteral("topic")), QStringLiteral("plant/line1"));
  }

private:
  QTemporaryDir m_state;
};

QTEST_MAIN(tst_MqttDesktop)
#include "tst_mqttdesktop.moc"
