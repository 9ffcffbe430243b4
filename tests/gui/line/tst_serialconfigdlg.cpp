/*
 * Exercises the serial line page by itself, with only a CScaleTable and a set of starting values
 * behind it. An edit can raise two marks: the table's, for changes to the set-up, and the page's
 * own, which is also raised by a choice that belongs to this computer. The detection tests use the
 * page's button, with a simulated bus or a port that cannot be opened, and answer the windows that
 * appear through a CModalScript prepared before the click. What was found is then read from the
 * table, which the page changes directly.
 */
#include "core/doc/DocDialogs.h"
#include "core/doc/ScaleTable.h"
#include "core/line/LineTiming.h"
#include "gui/line/ProgressDlg.h"
#include "gui/line/SerialConfigDlg.h"
#include "sim/SimBus.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/PrivateUserSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Starting values for a page, by default 9600 baud without parity; the scanning tests replace the
// two 50 ms waits to set their own pace.
CSerialPageValues Values(const QString& strPort, quint32 nBaud = 9600, quint8 nParity = 0)
{
  CSerialPageValues values;
  values.m_strPortName = strPort;
  values.m_nBaudRate = nBaud;
  values.m_nParity = nParity;
  values.m_nReplyTimeout = 50;
  values.m_nEolDelay = 50;
  return values;
}

template <class T> T* Child(QWidget* pParent, const char* pszName)
{
  // Gives null for an unknown name or a wrong type; the callers here rely on the child being
  // there.
  return pParent->findChild<T*>(QLatin1String(pszName));
}

} // namespace

class TestSerialConfigDlg : public QObject
{
  Q_OBJECT

private slots:
  // The page reads and writes this computer's timing choice: never the user's own settings.
  void initTestCase() { QVERIFY(IsolateUserSettings()); }

  void dataBitsFollowTheParity()
  {
    // The page keeps working on this table, so it is declared first and destroyed last.
    CScaleTable table;
    CSerialConfigDlg page(&table, Values(QStringLiteral("COM1"), 9600, 1));
    page.show();
    QCOMPARE(Child<QLabel>(&page, "textDataBits")->text(), QStringLiteral("7"));
    // Building and showing the page must not count as a change.
    QVERIFY(!table.IsModified());
    auto* pParity = Child<QComboBox>(&page, "comboParity");
    // One step up from parity 1 reaches none, and the data bits go from 7 back to 8.
    QTest::keyClick(pParity, Qt::Key_Up);
    QCOMPARE(pParity->currentText(), QStringLiteral("none"));
    QCOMPARE(Child<QLabel>(&page, "textDataBits")->text(), QStringLiteral("8"));
    QVERIFY(table.IsModified());
    QVERIFY(page.IsModified());
    QCOMPARE(page.GetValues().m_nParity, quint8(0));
  }

  void fastTimingIsKeptForThisComputer()
  {
    // The choice outlives a page, so the test sets a known starting point instead of relying on
    // what was stored before.
    WriteLineTiming(LINE_TIMING_DESCRIBED);
    CScaleTable table;
    CSerialConfigDlg page(&table, Values(QStringLiteral("COM1")));
    page.show();
    auto* pFast = Child<QCheckBox>(&page, "checkFastTiming");
    QVERIFY(!pFast->isChecked());
    pFast->click();
    QVERIFY(page.IsModified());
    // A choice of this computer, not of the set-up.
    QVERIFY(!table.IsModified());
    // Ticking the box only marks the page; the stored choice is checked after the page has been
    // applied.
    page.OnApply();
    QCOMPARE(ReadLineTiming(), LINE_TIMING_FAST);
    // A second page shows that the choice is read back from the settings and not kept in the first
    // one.
    CSerialConfigDlg again(&table, Values(QStringLiteral("COM1")));
    QVERIFY(Child<QCheckBox>(&again, "checkFastTiming")->isChecked());
    // Puts the choice back for the tests that follow.
    WriteLineTiming(LINE_TIMING_DESCRIBED);
  }

  void speedFromTheLine_data()
  {
    QTest::addColumn<quint32>("baud");
    QTest::addColumn<int>("index");
    QTest::newRow("9600") << 9600u << 5;
    // A speed without an entry selects nothing, yet must come back unchanged: showing the page may
    // not turn 14400 into a listed speed.
    QTest::newRow("14400, not listed") << 14400u << -1;
  }
  void speedFromTheLine()
  {
    QFETCH(quint32, baud);
    QFETCH(int, index);
    CScaleTable table;
    CSerialConfigDlg page(&table, Values(QStringLiteral("COM1"), baud));
    QCOMPARE(Child<QComboBox>(&page, "comboSpeed")->currentIndex(), index);
    QCOMPARE(page.GetValues().m_nBaudRate, baud);
  }

  void millisecondsOutOfRangeAreRefused_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Both ends of the range, 0 and 4000, are allowed; 4001 is the first value refused.
    QTest::newRow("0") << "0" << true;
    QTest::newRow("4000") << "4000" << true;
    QTest::newRow("4001") << "4001" << false;
    QTest::newRow("not a number") << "12a" << false;
  }
  void millisecondsOutOfRangeAreRefused()
  {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    CScaleTable table;
    CSerialConfigDlg page(&table, Values(QStringLiteral("COM1")));
    page.show();
    Child<QLineEdit>(&page, "editReplyTimeout")->setText(text);
    CModalScript script;
    // A step is queued only for the refused rows; for the others the script stays empty and no
    // message is expected.
    if (!accepted)
      script.Answer(QMessageBox::Ok);
    QCOMPARE(page.Validate(), accepted);
    QVERIFY(script.IsDone());
    if (!accepted)
      QCOMPARE(script.m_messages, QStringList{"Please enter an integer between 0 and 4000."});
    else
      QCOMPARE(page.GetValues().m_nReplyTimeout, text.toUInt());
    QCOMPARE(script.m_nNotOnTop, 0);
  }

  void portListPutsStableNamesFirstAndKeepsTheStoredName()
  {
    CSimBus bus;
    QVERIFY(bus.OpenPty());
    QTemporaryDir dir;
    const QString strLink = dir.filePath(QStringLiteral("usb-FTDI_FT232R_USB_UART_A10KZ3-if00-port0"));
    // The link stands for a stable device name that points at the simulator's port.
    QVERIFY(QFile::link(bus.SlavePath(), strLink));
    CScaleTable table;
    CSerialConfigDlg page(&table, Values(QStringLiteral("COM1")));
    // Replaces the directory searched for stable names; the list is checked directly afterwards,
    // so it must have been filled again by this call.
    page.SetByIdDir(dir.path());
    auto* pPort = Child<QComboBox>(&page, "comboPort");
    // The item data holds the bare path, whatever the visible text of the entry says.
    QCOMPARE(pPort->itemData(0).toString(), strLink);
    // The stored name goes to the end of the list and stays in the field, so opening the page
    // cannot lose it.
    QCOMPARE(pPort->itemData(pPort->count() - 1).toString(), QStringLiteral("COM1"));
    QCOMPARE(pPort->currentText(), QStringLiteral("COM1"));
    QVERIFY(!table.IsModified());
    // Choosing an entry puts its path alone into the field; typing a URL is taken as it stands.
    pPort->setCurrentIndex(0);
    // setCurrentIndex() does not raise activated(), which comes only from a user's choice, so the
    // test raises it by hand.
    emit pPort->activated(0);
    QCOMPARE(page.GetValues().m_strPortName, strLink);
    QVERIFY(table.IsModified());
    pPort->setEditText(QStringLiteral("socket://127.0.0.1:4001"));
    QCOMPARE(page.GetValues().m_strPortName, QStringLiteral("socket://127.0.0.1:4001"));
  }

  void detectionConfiguresTheIndicatorsFound()
  {
    CSimBus bus;
    QVERIFY(bus.OpenPty());
    for (int nAddress : {3, 7, 12})
      QVERIFY(bus.AddIndicator(nAddress));
    CScaleTable table;
    // Configured but with no indicator on the bus: a completed scan must clear it.
    table.GetScale(20)->m_nFlags = SCALE_CONFIGURED;
    CSerialPageValues values = Values(bus.SlavePath());
    values.m_nReplyTimeout = 20;
    values.m_nEolDelay = 10;
    CSerialConfigDlg page(&table, values);
    page.show();
    // The spies are attached before the click, since signals sent earlier would not be recorded.
    QSignalSpy detected(&page, &CSerialConfigDlg::ScalesDetected);
    QSignalSpy closeSpy(&page, &CPropertyPage::CancelToCloseWanted);
    QStringList texts;
    CModalScript script;
    // This step only looks and leaves the window alone, so the scan runs to its end.
    script.Then<CProgressDlg>([&](CProgressDlg* pProgress) {
      QCOMPARE(pProgress->windowTitle(), QStringLiteral("Automatic detection of scales in progress..."));
      texts << Child<QLabel>(pProgress, "textStatus")->text();
    });
    Child<QPushButton>(&page, "buttonAutodetect")->click();
    QVERIFY(script.IsDone());
    QCOMPARE(texts, QStringList{"Devices detected: 0"});
    for (int nAddress : {3, 7, 12})
      QCOMPARE(table.GetScale(nAddress)->m_nFlags, SCALE_CONFIGURED | SCALE_DETECTED | SCALE_SHOW_DISPLAY);
    // Names count the indicators in the order found and not by address: 3, 7 and 12 become Scale
    // 1, 2 and 3.
    QCOMPARE(table.GetScale(3)->m_strName, QStringLiteral("Scale 1"));
    QCOMPARE(table.GetScale(12)->m_strName, QStringLiteral("Scale 3"));
    QCOMPARE(table.GetScale(20)->m_nFlags, 0u);
    QVERIFY(Child<QCheckBox>(&page, "checkGoOnline")->isChecked());
    QCOMPARE(detected.size(), 1);
    // The records found are already in the table, so the page asks once for Cancel to become
    // Close.
    QCOMPARE(closeSpy.size(), 1);
    QVERIFY(table.IsModified());
  }

  void cancelStopsTheScanAndKeepsWhatWasFound()
  {
    CSimBus bus;
    QVERIFY(bus.OpenPty());
    for (int nAddress : {3, 7, 30})
      QVERIFY(bus.AddIndicator(nAddress));
    CScaleTable table;
    table.GetScale(30)->m_strName = QStringLiteral("Far");
    CSerialPageValues values = Values(bus.SlavePath());
    // Longer waits than in the full scan leave time to press Cancel well before address 30 is
    // reached.
    values.m_nReplyTimeout = 100;
    values.m_nEolDelay = 20;
    CSerialConfigDlg page(&table, values);
    page.show();
    CModalScript script;
    script.Then<CProgressDlg>([&](CProgressDlg* pProgress) {
      auto* pBar = Child<QProgressBar>(pProgress, "progress");
      auto* pText = Child<QLabel>(pProgress, "textStatus");
      // The window follows the scan while it runs: its bar and text move with every address.
      QTRY_VERIFY_WITH_TIMEOUT(pText->text() == QStringLiteral("Devices detected: 2") && pBar->value() >= 9,
                               20000);
      QVERIFY(!pProgress->grab().isNull());
      // Pressed once 3 and 7 have been found and the bar has passed them; the polling above keeps
      // events running, so the scan goes on meanwhile.
      Child<QPushButton>(pProgress, "buttonCancel")->click();
    });
    Child<QPushButton>(&page, "buttonAutodetect")->click();
    QVERIFY(script.IsDone());
    QCOMPARE(table.GetScale(3)->m_nFlags & SCALE_CONFIGURED, SCALE_CONFIGURED);
    QCOMPARE(table.GetScale(7)->m_strName, QStringLiteral("Scale 2"));
    // Address 30 was never reached, so its record keeps its flags and its name.
    QCOMPARE(table.GetScale(30)->m_nFlags, 0u);
    QCOMPARE(table.GetScale(30)->m_strName, QStringLiteral("Far"));
    const std::vector<CSimRequest> requests = bus.Requests();
    // A small number of requests shows that the scan really stopped and did not carry on without
    // its window.
    QVERIFY(requests.size() < 40);
    QVERIFY(Child<QCheckBox>(&page, "checkGoOnline")->isChecked());
  }

  // Without a port there is no scan, so the configured scale 4 keeps its flags, unlike scale 20 in
  // the completed scan above.
  void detectionOnAPortThatCannotBeOpened()
  {
    CScaleTable table;
    table.GetScale(4)->m_nFlags = SCALE_CONFIGURED;
    CSerialConfigDlg page(&table, Values(QStringLiteral("/nonexistent/ttyWEVO")));
    page.show();
    CModalScript script;
    script.Answer(QMessageBox::Ok);
    Child<QPushButton>(&page, "buttonAutodetect")->click();
    // Polled, so the check also holds if the message is answered only after the click has
    // returned.
    QTRY_VERIFY_WITH_TIMEOUT(script.IsDone(), 10000);
    QCOMPARE(script.m_messages, QStringList{"Error initalizing serial port!"});
    QCOMPARE(script.m_nNotOnTop, 0);
    QCOMPARE(table.GetScale(4)->m_nFlags, SCALE_CONFIGURED);
    QVERIFY(!table.IsModified());
  }
};

// The include that follows brings in the generated meta-object code, needed here because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSerialConfigDlg)
#include "tst_serialconfigdlg.moc"
