/*
 * Takes a set-up through both programs in one long test. A CModalScript answers the nested dialogs
 * that frame.OnFileNew() brings up, against three simulated indicators on a pseudo-terminal. The
 * resulting document is checked in memory, saved and closed; wevo-cli then runs twice as a
 * separate process on the saved file, first to dump it and then to run it. The bus serves both
 * halves, and its request log shows whether the second run really polled the scales.
 */
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/OutputMap.h"
#include "gui/app/MainFrame.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/doc/ConfigPropSht.h"
#include "gui/doc/ScaleConfigDlg.h"
#include "gui/measure/MeasConfigDlg.h"
#include "gui/measure/MeasPropDlg.h"
#include "gui/output/FileOutputDlg.h"
#include "gui/output/OutputConfigDlg.h"
#include "gui/output/OutputPropDlg.h"
#include "sim/SimBus.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/PrivateUserSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

template <class T> T* Child(QWidget* pParent, const char* pszName)
{
  return pParent->findChild<T*>(QLatin1String(pszName));
}

// click() returns only when the button's work is done, including a modal dialog it opens. Script
// steps for that dialog therefore run inside this call.
void Press(QWidget* pDialog, const char* pszButton)
{
  Child<QPushButton>(pDialog, pszButton)->click();
}

// Fills in the name and type of a new output or measurement; both dialogs use the same child
// names. strType must match a list entry exactly, as the first match is used directly.
void ChooseType(QDialog* pDialog, const QString& strName, const QString& strType)
{
  Child<QLineEdit>(pDialog, "editName")->setText(strName);
  auto* pTypes = Child<QListWidget>(pDialog, "listType");
  pTypes->setCurrentItem(pTypes->findItems(strType, Qt::MatchExactly).first());
}

// True once the bus has logged a request to nAddress whose raw bytes contain "?S"; other traffic
// to that address does not count.
bool Polled(const CSimBus& bus, int nAddress)
{
  for (const CSimRequest& request : bus.Requests()) {
    if (request.m_nAddress == nAddress && request.m_raw.contains("?S"))
      return true;
  }
  return false;
}

} // namespace

// File New, Settings, Autodetect, an output and a measurement, OK, Save: a whole set-up made on
// the desktop from nothing, which the command line then shows and runs.
class TestSettingsFromNothing : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(IsolateUserSettings()); }

  void newSetUpFromNothing()
  {
    CSimBus bus;
    QVERIFY(bus.OpenPty());
    for (int nAddress : {3, 7, 12})
      QVERIFY(bus.AddIndicator(nAddress));
    QTemporaryDir dir;
    const QString strLog = dir.filePath(QStringLiteral("weights.log"));
    const QString strSetup = dir.filePath(QStringLiteral("plant.rv3"));
    CMainFrame frame({QStringLiteral(WEVO_BIN_DIR "/*.mlp")});
    frame.show();

    CModalScript script;
    // The steps stand in the order in which the dialogs open. The two Add presses in the first
    // step each wait for their own dialogs, so the sheet's OK is pressed last, although its step
    // began first.
    script
        .Then<CConfigPropSht>([&](CConfigPropSht* pSheet) {
          Child<QComboBox>(pSheet, "comboPort")->setEditText(bus.SlavePath());
          Child<QLineEdit>(pSheet, "editReplyTimeout")->setText(QStringLiteral("20"));
          Child<QLineEdit>(pSheet, "editEolDelay")->setText(QStringLiteral("10"));
          Press(pSheet, "buttonAutodetect");
          // Autodetect switches to the Scales page by itself, and the list has one row for each
          // simulated indicator.
          QCOMPARE(Child<QTabWidget>(pSheet, "tabs")->currentIndex(), 1);
          QCOMPARE(Child<QTreeWidget>(pSheet->GetScalePage(), "list")->topLevelItemCount(), 3);
          Press(pSheet->GetOutputPage(), "buttonAdd");
          Press(pSheet->GetMeasPage(), "buttonAdd");
          Press(pSheet, "buttonOk");
        })
        .Then<COutputPropDlg>([](COutputPropDlg* pDialog) {
          ChooseType(pDialog, QStringLiteral("Log"), QStringLiteral("file"));
          Press(pDialog, "buttonSetup");
        })
        .Then<CFileOutputDlg>([&](CFileOutputDlg* pDialog) {
          Child<QLineEdit>(pDialog, "editFileName")->setText(strLog);
          Press(pDialog, "buttonOk");
        })
        .Then<COutputPropDlg>([](COutputPropDlg* pDialog) { Press(pDialog, "buttonOk"); })
        .Then<CMeasPropDlg>([](CMeasPropDlg* pDialog) {
          ChooseType(pDialog, QStringLiteral("Weigh"), QStringLiteral("Weighing log"));
          Press(pDialog, "buttonSetup");
        })
        .Then<QDialog>([](QDialog* pLeaderDialog) {
          // The leader's own dialog: its measurement writes to "Log".
          auto* pOutput = pLeaderDialog->findChild<QComboBox*>();
          // The name is there to choose because the output was added before the measurement, even
          // though the sheet has not been accepted yet. For an absent name findText() would give
          // -1 and clear the choice.
          pOutput->setCurrentIndex(pOutput->findText(QStringLiteral("Log")));
          pLeaderDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        })
        .Then<CMeasPropDlg>([](CMeasPropDlg* pDialog) { Press(pDialog, "buttonOk"); });
    // Returns only after the whole script has played, so the script must be complete before this
    // call.
    frame.OnFileNew();
    QVERIFY(script.IsDone());

    QCOMPARE(frame.GetTerminalTemplate().GetDocuments().size(), 1);
    CWevoDoc* pDoc = frame.GetTerminalTemplate().GetDocuments().first();
    // No step touched the on-line choice, so a new document accepted with OK goes on-line by
    // default.
    QVERIFY(pDoc->GetLine().IsOnline());
    QVERIFY(pDoc->IsModified());
    // The detected flag shows that these entries came from Autodetect and were not typed in.
    for (int nAddress : {3, 7, 12})
      QCOMPARE(pDoc->GetScale(nAddress)->m_nFlags, SCALE_CONFIGURED | SCALE_DETECTED | SCALE_SHOW_DISPLAY);
    QVERIFY(pDoc->FindOutput(QStringLiteral("Log")));
    QVERIFY(pDoc->GetMeasurements().Find(QStringLiteral("Weigh")));
    // The log file already exists here because going on-line opened the output.
    QVERIFY(QFile::exists(strLog));
    QVERIFY(pDoc->OnSaveDocument(strSetup));
    // Closing must come before the command line's run, which needs the same port; saving first
    // means there are no changes left to ask about.
    QVERIFY(frame.GetTerminalTemplate().CloseDocument(pDoc));

    // The command line reads the program's settings: a private folder stands for the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    QProcess dump;
    dump.setProcessEnvironment(environment);
    dump.start(QStringLiteral(WEVO_BIN_DIR "/wevo-cli"), {QStringLiteral("dump"), strSetup});
    QVERIFY(dump.waitForFinished(30000));
    QCOMPARE(dump.exitCode(), 0);
    const QByteArray json = dump.readAllStandardOutput();
    // Passing the text as the message makes a failure name the part that is absent from the dump.
    for (const char* pszPart : {"\"Log\"", "\"Weigh\"", "Weighing log", "Scale 3"})
      QVERIFY2(json.contains(pszPart), pszPart);

    // Forgets the polls of the desktop session; otherwise they would satisfy the check at the end
    // even if the command line polled nothing.
    bus.ClearRequests();
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral(WEVO_BIN_DIR "/wevo-cli"),
              {QStringLiteral("run"), QStringLiteral("--for"), QStringLiteral("1.5"), strSetup});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 0);
    // One polled scale is not enough: all three addresses must appear in the log of this run.
    for (int nAddress : {3, 7, 12})
      QVERIFY(Polled(bus, nAddress));
  }
};

QTEST_MAIN(TestSettingsFromNothing)
#include "tst_settingsfromnothing.moc"
