/*
 * Drives the main frame and the document template the way a user does, through files, menus, the
 * toolbar and help, and checks the result in titles, menus, prompts and files on disk. Questions
 * go to a recording prompt that gets its answers before the action that asks, so their number and
 * order have to match what the action will ask. Each test builds its own frame or template and
 * closes its own documents, and the stored settings are emptied in between.
 */
#include "core/doc/DocDialogs.h"
#include "gui/app/GuiStrings.h"
#include "gui/app/LockIndicators.h"
#include "gui/app/MainFrame.h"
#include "gui/app/RecentFileList.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/help/LeaderHelpList.h"
#include "gui/line/TerminalFrame.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/UrlSink.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWhatsThis>

namespace {

// A Settings sheet that is always accepted, so File New makes documents.
class CAcceptingDialogs : public CDocDialogs
{
public:
  // Accepts with the values left as they came in.
  bool RunSettingsSheet(CWevoDoc* /*pDoc*/, CSerialPageValues& /*values*/) override { return true; }
  bool RunDirectCommand(QString& /*strCommand*/, int& /*nAddress*/) override { return false; }
};

// Matches the whole text with its ampersand, so "&View" finds the menu and "View" does not. The
// result is null when no title matches.
QMenu* MenuTitled(const CMainFrame& frame, const QString& strTitle)
{
  for (QAction* pAction : frame.menuBar()->actions())
    if (pAction->text() == strTitle)
      return pAction->menu();
  return nullptr;
}

// Keeps the order of the menu or toolbar, leaves out hidden actions and writes a separator as "-",
// so the list can be compared with what a user sees. Ampersands stay in the texts.
QStringList ActionTexts(const QList<QAction*>& actions)
{
  QStringList texts;
  for (QAction* pAction : actions)
    if (pAction->isVisible())
      texts << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
  return texts;
}

} // namespace

class tst_MainFrame : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(IsolateUserSettings()); }
  // Qt Test runs this before each test function and each data row, so settings stored by one test,
  // such as recent files, do not reach the next.
  void init() { QSettings(QStringLiteral("Brelix"), QStringLiteral("Wevo")).clear(); }

  void untitledDocumentsAndSaveQuestion_data()
  {
    // QFETCH looks the columns up by these names, so both places must change together. Cancel is
    // the one answer that keeps the document open, and Yes the one that writes a file.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes") << int(PROMPT_ANSWER_YES) << true << true;
    QTest::newRow("no") << int(PROMPT_ANSWER_NO) << true << false;
    QTest::newRow("cancel") << int(PROMPT_ANSWER_CANCEL) << false << false;
  }
  void untitledDocumentsAndSaveQuestion()
  {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("kept.rv3"));
    CRecordingPrompt prompt;
    CAcceptingDialogs dialogs;
    QMdiArea area;
    // The template is tried on its own here, over a bare MDI area and without a main frame.
    CTerminalTemplate docs(&area, &prompt, &dialogs, nullptr, QStringList{});
    QStringList chooserTitles;
    // Takes the place of the file dialog. The name it returns has no extension while strPath ends
    // in .rv3, so the "yes" row passes only if the extension is added on the way to the disk.
    docs.SetPathChooser([&](const QString& strTitle) {
      chooserTitles << strTitle;
      return dir.filePath(QStringLiteral("kept"));
    });
    CWevoDoc* pFirst = docs.NewDocument();
    CWevoDoc* pSecond = docs.NewDocument();
    QVERIFY(pFirst && pSecond);
    // Untitled documents are numbered from 1 in the order they were made.
    QCOMPARE(docs.GetTitle(pFirst), QStringLiteral("Scales1"));
    QCOMPARE(docs.GetTitle(pSecond), QStringLiteral("Scales2"));
    QCOMPARE(docs.GetTerminalFrame(pFirst)->windowTitle(), QStringLiteral("Scales1 - Terminal"));

    // An unmodified document closes without a question.
    QVERIFY(docs.CloseDocument(pSecond));
    QVERIFY(prompt.m_texts.isEmpty());

    pFirst->SetModifiedFlag(true);
    prompt.m_answers = {answer};
    QCOMPARE(docs.CloseDocument(pFirst), closed);
    QCOMPARE(prompt.m_texts, QStringList{"Save changes to Scales1?"});
    QCOMPARE(prompt.m_buttons, QList<int>{PROMPT_BUTTONS_YES_NO_CANCEL});
    // pSecond is closed already, so only pFirst can be left: 1 document after Cancel, 0 after Yes
    // or No.
    QCOMPARE(docs.GetDocuments().size(), closed ? 0 : 1);
    QCOMPARE(QFile::exists(strPath), saved);
    // A new document has no path yet, so Yes has to ask for one, and the chooser is handed the
    // document's title. No and Cancel must not reach it.
    QCOMPARE(chooserTitles, saved ? QStringList{"Scales1"} : QStringList{});
    if (saved) {
      // Reading the file back in another document proves that it holds a set-up and not merely
      // that a file of that name exists.
      CWevoDoc check(QStringList{});
      QVERIFY(check.OnOpenDocument(strPath));
    }
  }

  void quitAsksForEveryModifiedDocument()
  {
    QTemporaryDir dir;
    const QString strA = dir.filePath(QStringLiteral("a.rv3"));
    const QString strB = dir.filePath(QStringLiteral("b.rv3"));
    QVERIFY(WriteSetup(strA) && WriteSetup(strB));
    CRecordingPrompt prompt;
    CMainFrame frame(QStringList{}, &prompt);
    frame.show();
    // The order of opening matters: the questions below are expected for a.rv3 first, then b.rv3.
    CWevoDoc* pA = frame.GetTerminalTemplate().OpenDocumentFile(strA);
    CWevoDoc* pB = frame.GetTerminalTemplate().OpenDocumentFile(strB);
    pA->SetModifiedFlag(true);
    pB->SetModifiedFlag(true);
    // Cancel at the second question: nothing closes.
    prompt.m_answers = {PROMPT_ANSWER_NO, PROMPT_ANSWER_CANCEL};
    QVERIFY(!frame.close());
    QCOMPARE(prompt.m_texts, (QStringList{"Save changes to a.rv3?", "Save changes to b.rv3?"}));
    // a.rv3 was answered with No and is still open. Documents may go only once the last question
    // is answered without Cancel; closing them one by one would leave 1 here.
    QCOMPARE(frame.GetTerminalTemplate().GetDocuments().size(), 2);
    prompt.m_answers = {PROMPT_ANSWER_NO, PROMPT_ANSWER_NO};
    QVERIFY(frame.close());
    QVERIFY(frame.GetTerminalTemplate().GetDocuments().isEmpty());
  }

  void closeBoxOfTerminalClosesDocument()
  {
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("c.rv3"));
    QVERIFY(WriteSetup(strPath));
    CRecordingPrompt prompt;
    CMainFrame frame(QStringList{}, &prompt);
    frame.show();
    CWevoDoc* pDoc = frame.GetTerminalTemplate().OpenDocumentFile(strPath);
    pDoc->SetModifiedFlag(true);
    prompt.m_answers = {PROMPT_ANSWER_CANCEL};
    // Closing the terminal's window counts as closing the document, so it leads to the same
    // question.
    frame.GetTerminalTemplate().GetTerminalFrame(pDoc)->close();
    // Waited for, because the question may come after close() has returned.
    QTRY_COMPARE(prompt.m_texts.size(), 1);
    QCOMPARE(frame.GetTerminalTemplate().GetDocuments().size(), 1);
    prompt.m_answers = {PROMPT_ANSWER_NO};
    frame.GetTerminalTemplate().GetTerminalFrame(pDoc)->close();
    QTRY_VERIFY(frame.GetTerminalTemplate().GetDocuments().isEmpty());
    QVERIFY(frame.GetMdiArea()->subWindowList().isEmpty());
    // Without a document the frame is at menu 128, the same id that a cancelled File New has to
    // leave behind.
    QCOMPARE(frame.GetMenuId(), 128);
  }

  void newCancelledInSettingsLeavesNothing()
  {
    CRecordingPrompt prompt;
    CMainFrame frame(QStringList{}, &prompt);
    frame.show();
    // Cancel on the Settings sheet as soon as it is up.
    QTimer cancel;
    // The timer runs before OnFileNew is called, because that call is expected to stay inside the
    // modal sheet until it is closed. Every 5 ms it looks for a modal dialog, and ticks that find
    // none do nothing.
    connect(&cancel, &QTimer::timeout, [] {
      if (auto* pDlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        pDlg->reject();
    });
    cancel.start(5);
    frame.OnFileNew();
    cancel.stop();
    QVERIFY(frame.GetTerminalTemplate().GetDocuments().isEmpty());
    QVERIFY(frame.GetMdiArea()->subWindowList().isEmpty());
    QCOMPARE(frame.GetMenuId(), 128);
  }

  void toolbarAndStatusBar()
  {
    CMainFrame frame(QStringList{});
    frame.show();
    auto* pToolBar = frame.findChild<QToolBar*>(QStringLiteral("toolBar"));
    // Order, separator and ampersands are all part of the comparison.
    QCOMPARE(ActionTexts(pToolBar->actions()),
             (QStringList{"&New", "&Open...", "&Save", "-", "&About Wevo...", "What's &This?"}));
    for (QAction* pAction : pToolBar->actions())
      QVERIFY(pAction->isSeparator() || !pAction->icon().isNull());
    auto* pPane = frame.findChild<QLabel*>(QStringLiteral("messagePane"));
    QCOMPARE(pPane->text(), QStringLiteral("For Help, press F1."));
    QWhatsThis::enterWhatsThisMode();
    // Compared at once, with no wait: the pane has to follow the mode within the call, both on
    // entering and on leaving.
    QCOMPARE(pPane->text(), QStringLiteral("Select an object on which to get Help"));
    QWhatsThis::leaveWhatsThisMode();
    QCOMPARE(pPane->text(), QStringLiteral("For Help, press F1."));
    // Offscreen there is no keyboard to ask about its locks.
    QVERIFY(!frame.GetLockIndicators().IsAvailable());
    // The panes lockPane0 to lockPane2 exist even so, and stay hidden while the locks cannot be
    // read.
    for (int n = 0; n < 3; ++n)
      QVERIFY(frame.findChild<QLabel*>(QStringLiteral("lockPane%1").arg(n))->isHidden());
    // View > Toolbar hides and shows it.
    QAction* pToggle = MenuTitled(frame, QStringLiteral("&View"))->actions().first();
    pToggle->trigger();
    // isHidden() tells of the toolbar's own state, so the result does not depend on whether the
    // frame is on screen.
    QVERIFY(pToolBar->isHidden());
    pToggle->trigger();
    QVERIFY(!pToolBar->isHidden());
    // Every command has its prompt.
    for (QAction* pAction : MenuTitled(frame, QStringLiteral("&File"))->actions())
      QVERIFY2(pAction->isSeparator() || !pAction->statusTip().isEmpty(), qPrintable(pAction->text()));
  }

  void recentFiles()
  {
    QTemporaryDir dir;
    CRecordingPrompt prompt;
    CMainFrame frame(QStringList{}, &prompt);
    frame.show();
    QStringList paths;
    for (int n = 0; n < 5; ++n) {
      paths << dir.filePath(QStringLiteral("r%1.rv3").arg(n));
      QVERIFY(WriteSetup(paths.last()));
      QVERIFY(frame.GetTerminalTemplate().OpenDocumentFile(paths.last()));
    }
    // The list holds four files, newest first. Five were opened, r0 to r4, so r0 has fallen off
    // the end and r4, r3, r2, r1 remain.
    const QStringList expected{paths[4], paths[3], paths[2], paths[1]};
    QCOMPARE(frame.GetRecentFiles().GetFiles(), expected);
    // A list made from nothing has to show the same files, so the order must already be stored
    // outside the frame's own list.
    QCOMPARE(CRecentFileList().GetFiles(), expected);
    QStringList menu = ActionTexts(MenuTitled(frame, QStringLiteral("&File"))->actions());
    QVERIFY2(menu.contains(QStringLiteral("&1 ") + paths[4]), qPrintable(menu.join(QLatin1Char('|'))));
    // r0 would have been the fifth entry.
    QVERIFY(!menu.contains(QStringLiteral("&5 ") + paths[0]));

    // A recent file that has gone is reported and leaves the list.
    QVERIFY(frame.GetTerminalTemplate().CloseAllDocuments());
    // The documents were closed first, so r3 is neither open nor on disk when it is asked for.
    QVERIFY(QFile::remove(paths[3]));
    frame.OpenRecentFile(paths[3]);
    // Closing unmodified documents asks nothing, so the one text recorded is the report of the
    // missing file.
    QCOMPARE(prompt.m_texts.size(), 1);
    // The others move up and keep their order. r0, pushed out earlier, does not come back, so
    // three are left.
    QCOMPARE(frame.GetRecentFiles().GetFiles(), (QStringList{paths[4], paths[2], paths[1]}));
  }

  void droppedFileIsOpened()
  {
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("dropped.rv3"));
    QVERIFY(WriteSetup(strPath));
    CMainFrame frame(QStringList{});
    frame.show();
    // The drop event keeps only a pointer to this data, so it must outlive the event.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(strPath)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window: the application lets a drop through only during a real drag.
    static_cast<QObject&>(frame).event(&drop);
    QCOMPARE(frame.GetTerminalTemplate().GetDocuments().size(), 1);
    QCOMPARE(frame.GetTerminalTemplate().GetDocuments().first()->GetPathName(), strPath);
  }

  void leaderHelpEntries()
  {
    const QStringList patterns{QStringLiteral(WEVO_TEST_LEADER_DIR "/*.mlp")};
    CMainFrame frame(patterns);
    frame.show();
    QMenu* pHelp = MenuTitled(frame, QStringLiteral("&Help"));
    // The entries are made when the menu is about to show. Raising the signal by hand does that
    // without opening a popup, which would wait for input.
    QMetaObject::invokeMethod(pHelp, "aboutToShow");
    QStringList texts = ActionTexts(pHelp->actions());
    // A doubled ampersand is how Qt shows a single one in a menu, where a lone one would mark a
    // shortcut key.
    QVERIFY2(texts.contains(QStringLiteral("Help on Test && leader")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("Help on Other leader")));
    // The placeholder gives way as soon as there are real entries; ActionTexts() passes over
    // hidden actions.
    QVERIFY(!texts.contains(QStringLiteral("Measurement Leaders")));
    // Shown again, the entries are rebuilt, not added twice.
    QMetaObject::invokeMethod(pHelp, "aboutToShow");
    QCOMPARE(ActionTexts(pHelp->actions()).count(QStringLiteral("Help on Other leader")), 1);

    // The stand-in browser takes the page, not the desktop's opener.
    QTemporaryDir emptyPath;
    CSearchPathOnly searchPath(emptyPath.path());
    CUrlSink sink;
    // Sends every file URL given to QDesktopServices to the sink's Open method, which records it.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "Open");
    const QList<QAction*>& entries = frame.GetLeaderHelpList().GetEntries();
    const auto it = std::find_if(entries.cbegin(), entries.cend(), [](QAction* p) {
      return p->text() == QStringLiteral("Help on Other leader");
    });
    QVERIFY(it != entries.cend());
    (*it)->trigger();
    // Qt keeps just a pointer to the handler, so it is taken out before the sink goes out of
    // scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(sink.m_opened.size(), 1);
    QCOMPARE(sink.m_opened.first().fileName(), QStringLiteral("otherleader.html"));

    // With no leader patterns there is nothing to list, and the menu shows the placeholder greyed
    // out instead.
    CMainFrame plain(QStringList{});
    QMenu* pPlainHelp = MenuTitled(plain, QStringLiteral("&Help"));
    QMetaObject::invokeMethod(pPlainHelp, "aboutToShow");
    const auto placeholder =
        std::find_if(pPlainHelp->actions().cbegin(), pPlainHelp->actions().cend(),
                     [](QAction* p) { return p->text() == QStringLiteral("Measurement Leaders"); });
    QVERIFY(placeholder != pPlainHelp->actions().cend());
    QVERIFY((*placeholder)->isVisible() && !(*placeholder)->isEnabled());
  }
};

QTEST_MAIN(tst_MainFrame)
#include "tst_mainframe.moc"
