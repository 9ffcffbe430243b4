/*
 * Runs the document's OnSettings() with the real Settings sheet and checks the line, views,
 * outputs and modified mark it leaves behind. OnSettings() returns only when the sheet is finished
 * with, so each test queues its steps in a CModalScript first, then makes the call, and afterwards
 * asks IsDone() whether the steps were used up. The fixture supplies recorders that count or list
 * what the document asks of them. The return code alone is not enough: changes made directly on a
 * page stay even when the result is cancelled.
 */
#include "core/doc/ScaleTable.h"
#include "core/health/EventLog.h"
#include "core/line/IndicatorLine.h"
#include "core/output/OutputMap.h"
#include "gui/app/DesktopDialogs.h"
#include "gui/doc/ConfigPropSht.h"
#include "gui/doc/ScaleConfigDlg.h"
#include "sim/SimBus.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/DocFakes.h"
#include "tests/support/PrivateUserSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A document on the real Settings sheet, with recorders for its views, prompts and outputs.
struct CSheetFixture
{
  CSheetFixture() : dialogs(nullptr), doc(TestLeaderPatterns())
  {
    doc.SetScaleViewFactory(&factory);
    doc.SetPrompt(&prompt);
    doc.SetDialogs(&dialogs);
    // The document's output list gets the recorder; the fixture keeps the pointer only to read its
    // counters.
    pOutput = new CRecordingOutput(QStringLiteral("out"));
    doc.GetOutputs().Add(pOutput);
    // Adding the recorder is set-up and must not count as a change by the user.
    doc.GetOutputs().SetModified(false);
  }
  // Brings the document on-line on strPort with scale 5 polling, as an opened set-up would be.
  bool Online(const QString& strPort)
  {
    doc.GetLine().SetPortName(strPort);
    // On failure nothing further is set up, so callers check the result before going on.
    if (!doc.GetLine().OpenPort())
      return false;
    // The flags come before SyncScaleViews(), which works from them when it brings the views into
    // line.
    doc.GetScale(5)->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    doc.SyncScaleViews();
    doc.SetViewsOnline(true);
    // This is the first opening the recorder counts; later expectations include it.
    doc.OpenOutputs();
    // The marks are cleared last, so that a modified document afterwards can only be the work of
    // the sheet.
    doc.GetScaleTable().SetModified(0);
    doc.SetModifiedFlag(false);
    return true;
  }

  // The recorders stand before the document because members are destroyed in reverse order: the
  // document goes first and never outlives what it was given pointers to.
  CFakeViewFactory factory;
  CRecordingPrompt prompt;
  CDesktopDialogs dialogs;
  CWevoDoc doc;
  CRecordingOutput* pOutput = nullptr;
};

template <class T> T* Child(QWidget* pParent, const char* pszName)
{
  // Gives null when no child has the name and type, which one test uses to show that a button is
  // gone.
  return pParent->findChild<T*>(QLatin1String(pszName));
}

void Press(QWidget* pDialog, const char* pszButton)
{
  // click() does nothing on a disabled button, so a press that should have been possible shows up
  // as a missing effect.
  Child<QPushButton>(pDialog, pszButton)->click();
}

} // namespace

// Qt Test runs each private slot as a test of its own, and each builds a fresh fixture, so no
// document state carries over.
class TestConfigPropSht : public QObject
{
  Q_OBJECT

private slots:
  // The page reads and writes this computer's timing choice: never the user's own settings.
  void initTestCase() { QVERIFY(IsolateUserSettings()); }

  void okWithoutChangeBringsAnOnlineDocumentBack()
  {
    CSimBus bus;
    QVERIFY(bus.OpenPty());
    QVERIFY(bus.AddIndicator(5));
    CSheetFixture f;
    QVERIFY(f.Online(bus.SlavePath()));
    CFakeScaleView* pView = CFakeViewFactory::ViewOf(f.doc, 5);
    // Drops the call made by Online(), leaving only what the sheet causes.
    pView->m_onlineCalls.clear();
    CModalScript script;
    script.Then<CConfigPropSht>([&](CConfigPropSht* pSheet) {
      // The document is quiet while the sheet is open.
      QVERIFY(!f.doc.GetLine().IsOnline());
      QCOMPARE(f.pOutput->m_nCloses, 1);
      QCOMPARE(pSheet->windowTitle(), QStringLiteral("Settings"));
      auto* pTabs = Child<QTabWidget>(pSheet, "tabs");
      QStringList captions;
      for (int i = 0; i < pTabs->count(); ++i)
        captions << pTabs->tabText(i);
      QCOMPARE(captions, (QStringList{"Serial line", "Scales", "Outputs", "Measurements"}));
      QCOMPARE(pTabs->currentIndex(), 0);
      // The document was on-line before the sheet opened, so the box offers to return to that
      // state.
      QVERIFY(Child<QCheckBox>(pSheet, "checkGoOnline")->isChecked());
      QVERIFY(!Child<QPushButton>(pSheet, "buttonApply")->isEnabled());
      Press(pSheet, "buttonOk");
    });
    QCOMPARE(f.doc.OnSettings(), int(DOC_SETTINGS_ACCEPTED));
    QVERIFY(script.IsDone());
    QVERIFY(f.doc.GetLine().IsOnline());
    // Off when the sheet opened, on again after OK.
    QCOMPARE(pView->m_onlineCalls, (QList<bool>{false, true}));
    // One opening from Online() and one after OK, with the single close seen above between them.
    QCOMPARE(f.pOutput->m_nOpens, 2);
    QVERIFY(!f.doc.IsModified());
  }

  void cancelOnAnOfflineDocumentKeepsItQuiet()
  {
    CSheetFixture f;
    f.doc.GetScale(5)->m_nFlags = SCALE_CONFIGURED;
    f.doc.SyncScaleViews();
    CModalScript script;
    script.Then<CConfigPropSht>([](CConfigPropSht* pSheet) {
      // A direct change on the Scales page: Cancel becomes Close, and the change stays.
      pSheet->SetActivePage(1);
      auto* pList = Child<QTreeWidget>(pSheet->GetScalePage(), "list");
      // Remove acts on the selected entry, so one has to be selected first.
      pList->topLevelItem(0)->setSelected(true);
      Press(pSheet->GetScalePage(), "buttonRemove");
      // The button is looked up by object name; it now answers to buttonClose, so the old name
      // finds nothing.
      QVERIFY(!Child<QPushButton>(pSheet, "buttonCancel"));
      QVERIFY(Child<QPushButton>(pSheet, "buttonApply")->isEnabled());
      Press(pSheet, "buttonClose");
    });
    QCOMPARE(f.doc.OnSettings(), int(DOC_SETTINGS_CANCELLED));
    QVERIFY(script.IsDone());
    QVERIFY(!f.doc.GetLine().IsOnline());
    QCOMPARE(f.pOutput->m_nOpens, 0);
    QCOMPARE(CFakeViewFactory::ViewOf(f.doc, 5)->m_onlineCalls.last(), false);
    // The removal holds although the sheet reported a cancel.
    QCOMPARE(f.doc.GetScale(5)->m_nFlags, 0u);
  }

  void busyPortThenRetryOnAnotherPort()
  {
    CSimBus busy;
    CSimBus free;
    QVERIFY(busy.OpenPty());
    QVERIFY(free.OpenPty());
    // Holds the first port from within this same process, which is why the message below names the
    // test's own process ID.
    CIndicatorLine holder;
    holder.SetPortName(busy.SlavePath());
    QVERIFY(holder.OpenPort());
    CSheetFixture f;
    // One yes is enough: the first attempt fails and is retried, the second succeeds on the free
    // port.
    f.prompt.m_answers = {PROMPT_ANSWER_YES};
    CModalScript script;
    script
        .Then<CConfigPropSht>([&](CConfigPropSht* pSheet) {
          Child<QComboBox>(pSheet, "comboPort")->setEditText(busy.SlavePath());
          // The document starts off-line with the box clear, so one click ticks it.
          Child<QCheckBox>(pSheet, "checkGoOnline")->click();
          Press(pSheet, "buttonOk");
        })
        .Then<CConfigPropSht>([&](CConfigPropSht* pSheet) {
          // The sheet comes back as the user left it.
          QCOMPARE(Child<QComboBox>(pSheet, "comboPort")->currentText(), busy.SlavePath());
          QVERIFY(Child<QCheckBox>(pSheet, "checkGoOnline")->isChecked());
          Child<QComboBox>(pSheet, "comboPort")->setEditText(free.SlavePath());
          Press(pSheet, "buttonOk");
        });
    QCOMPARE(f.doc.OnSettings(), int(DOC_SETTINGS_ACCEPTED));
    QVERIFY(script.IsDone());
    // The described question, with the path and who holds the port under it.
    QCOMPARE(f.prompt.Texts(),
             QStringList{QStringLiteral("Error initalizing serial port! Retry?\n%1: held by "
                                        "another program (PID %2)")
                             .arg(busy.SlavePath())
                             .arg(QCoreApplication::applicationPid())});
    QVERIFY(f.doc.GetLine().IsOnline());
    QCOMPARE(f.doc.GetLine().GetPortName(), free.SlavePath());
    // Only the successful attempt opened the outputs.
    QCOMPARE(f.pOutput->m_nOpens, 1);
  }

  void parityChangeMarksTheDocumentModified()
  {
    CSheetFixture f;
    CModalScript script;
    script.Then<CConfigPropSht>([](CConfigPropSht* pSheet) {
      auto* pParity = Child<QComboBox>(pSheet, "comboParity");
      // Arrow keys change the choice as a user would and raise activated(), which
      // setCurrentIndex() does not. Two steps lead from none, value 0, to even, value 2.
      QTest::keyClick(pParity, Qt::Key_Down);
      QTest::keyClick(pParity, Qt::Key_Down);
      QCOMPARE(pParity->currentText(), QStringLiteral("even"));
      QCOMPARE(Child<QLabel>(pSheet, "textDataBits")->text(), QStringLiteral("7"));
      QVERIFY(Child<QPushButton>(pSheet, "buttonApply")->isEnabled());
      Press(pSheet, "buttonOk");
    });
    QCOMPARE(f.doc.OnSettings(), int(DOC_SETTINGS_ACCEPTED));
    QVERIFY(script.IsDone());
    QVERIFY(f.doc.IsModified());
    QCOMPARE(f.doc.GetLine().GetParity(), quint8(2));
    QCOMPARE(f.doc.GetLine().GetDataBits(), quint8(7));
  }

  void detectionStaysInTheEventsWhenTheSheetIsClosed()
  {
    CSimBus bus;
    QVERIFY(bus.OpenPty());
    // Added out of order, to show that the event lists the addresses in ascending order.
    for (int nAddress : {9, 4})
      QVERIFY(bus.AddIndicator(nAddress));
    CSheetFixture f;
    f.doc.GetLine().SetPortName(bus.SlavePath());
    // Short waits keep the scan quick, since addresses without an indicator have to time out.
    f.doc.GetLine().SetReplyTimeout(20);
    f.doc.GetLine().SetEolDelay(10);
    CModalScript script;
    script.Then<CConfigPropSht>([](CConfigPropSht* pSheet) {
      Press(pSheet, "buttonAutodetect");
      // The press returns after the scan, and the sheet has moved to the Scales page, index 1.
      QCOMPARE(Child<QTabWidget>(pSheet, "tabs")->currentIndex(), 1);
      // The records found are the document's now: Cancel has become Close.
      Press(pSheet, "buttonClose");
    });
    QCOMPARE(f.doc.OnSettings(), int(DOC_SETTINGS_CANCELLED));
    QVERIFY(script.IsDone());
    const QList<CEventEntry> events = f.doc.GetEvents().GetSince(0);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].m_nKind, int(EVENT_DETECTION));
    QCOMPARE(events[0].m_strText, QStringLiteral("Automatic detection: 2 found (04, 09)"));
  }

  void refusedValueKeepsTheSheetOpen()
  {
    CSheetFixture f;
    CModalScript script;
    script
        .Then<CConfigPropSht>([](CConfigPropSht* pSheet) {
          // One above 4000 would do as well; the message box opens during the press below and is
          // answered by the next step of the script.
          Child<QLineEdit>(pSheet, "editEolDelay")->setText(QStringLiteral("5000"));
          Press(pSheet, "buttonOk");
        })
        .Answer(QMessageBox::Ok)
        .Then<CConfigPropSht>([](CConfigPropSht* pSheet) {
          QVERIFY(pSheet->isVisible());
          Child<QLineEdit>(pSheet, "editEolDelay")->setText(QStringLiteral("40"));
          Press(pSheet, "buttonOk");
        });
    QCOMPARE(f.doc.OnSettings(), int(DOC_SETTINGS_ACCEPTED));
    QVERIFY(script.IsDone());
    QCOMPARE(script.m_messages, QStringList{"Please enter an integer between 0 and 4000."});
    QCOMPARE(script.m_nNotOnTop, 0);
    // The corrected value reached the line, not the refused one.
    QCOMPARE(f.doc.GetLine().GetEolDelay(), 40u);
  }
};

QTEST_MAIN(TestConfigPropSht)
#include "tst_configpropsht.moc"
