/*
 * Starts the application object in-process with different command lines and checks what
 * InitInstance() returns and what the main frame then shows. An empty result means that start-up
 * goes on; a number is the exit code to end with. Each test gets a new application, a new
 * recording prompt and cleared settings from init(), while the temporary directory is shared, so
 * the tests use file names of their own. The last tests follow the menu bar as windows of
 * different kinds become active and as the document closes.
 */
#include "core/doc/Scale.h"
#include "gui/app/DocFrame.h"
#include "gui/app/MainFrame.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/app/WevoApp.h"
#include "gui/line/TerminalFrame.h"
#include "gui/line/TerminalView.h"
#include "tests/gui/GuiTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList MenuTitles(const CMainFrame& frame)
{
  QStringList titles;
  for (QAction* pAction : frame.menuBar()->actions())
    titles << pAction->text();
  return titles;
}

// A display window as the front panel makes one, enough for the menus to follow it.
class CFakeDisplayFrame : public QMdiSubWindow, public CDocFrame
{
public:
  // The sub-window owns the plain widget. The document is only pointed to, so the frame must be
  // gone before the document is closed.
  explicit CFakeDisplayFrame(CWevoDoc* pDoc) : m_pDoc(pDoc) { setWidget(new QWidget); }
  CWevoDoc* GetDocument() const override { return m_pDoc; }
  int GetMenuId() const override { return MENU_DISPLAY; }

private:
  CWevoDoc* m_pDoc;
};

} // namespace

class tst_Startup : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(IsolateUserSettings()); }
  void init()
  {
    // Cleared before the application is made, because searchPatternsFromSettings() leaves values
    // behind that would change the next start.
    QSettings(QStringLiteral("Brelix"), QStringLiteral("Wevo")).clear();
    m_pPrompt = std::make_unique<CRecordingPrompt>();
    m_pApp = std::make_unique<CWevoApp>(m_pPrompt.get());
    // A name inside this run's own temporary directory cannot coincide with that of a copy of the
    // program running elsewhere.
    m_pApp->SetInstanceName(m_dir.filePath(QStringLiteral("instance")));
  }
  void cleanup()
  {
    // The application holds a plain pointer to the prompt and so has to go first.
    m_pApp.reset();
    m_pPrompt.reset();
  }

  void noArgumentShowsNoDocument()
  {
    QCOMPARE(m_pApp->InitInstance({QStringLiteral("wevo"), QStringLiteral("--no-splash")}), std::nullopt);
    const CMainFrame* pFrame = m_pApp->GetMainFrame();
    QVERIFY(pFrame->windowState() & Qt::WindowMaximized);
    QCOMPARE(pFrame->GetMenuId(), int(MENU_NO_DOCUMENT));
    // There is no Window menu until a document is open; namedFileIsOpened() finds one between View
    // and Help.
    QCOMPARE(MenuTitles(*pFrame), (QStringList{"&File", "&View", "&Help"}));
    QVERIFY(pFrame->GetTerminalTemplate().GetDocuments().isEmpty());
    QVERIFY(pFrame->GetMdiArea()->subWindowList().isEmpty());
    auto* pSettings = pFrame->findChild<QAction*>(QStringLiteral("actionSettings"));
    QVERIFY(pSettings && !pSettings->isEnabled());
    QVERIFY(m_pPrompt->m_texts.isEmpty());
  }

  void namedFileIsOpened()
  {
    const QString strPath = m_dir.filePath(QStringLiteral("plant.rv3"));
    QVERIFY(WriteSetup(strPath));
    QCOMPARE(m_pApp->InitInstance({QStringLiteral("wevo"), QStringLiteral("--no-splash"), strPath}),
             std::nullopt);
    CMainFrame* pFrame = m_pApp->GetMainFrame();
    const QList<CWevoDoc*> docs = pFrame->GetTerminalTemplate().GetDocuments();
    QCOMPARE(docs.size(), 1);
    QCOMPARE(docs.first()->GetPathName(), strPath);
    CTerminalFrame* pTerminal = pFrame->GetTerminalTemplate().GetTerminalFrame(docs.first());
    QCOMPARE(pTerminal->windowTitle(), QStringLiteral("plant.rv3 - Terminal"));
    // The terminal starts minimized and is still the active window, so the terminal menus and the
    // active document are in place at once.
    QVERIFY(pTerminal->isMinimized());
    QCOMPARE(pFrame->GetMenuId(), int(MENU_TERMINAL));
    QCOMPARE(MenuTitles(*pFrame), (QStringList{"&File", "&View", "&Window", "&Help"}));
    QCOMPARE(pFrame->GetActiveDocument(), docs.first());
    pFrame->resize(800, 500);
    pTerminal->showNormal();
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // written together, the 0 and 7 of the address would become part of the character.
    pTerminal->GetView()->AppendTraffic(QStringLiteral("\x01"
                                                       "07?S\r\n"
                                                       "\x02"
                                                       "S+  12.34kg\r\n"));
    SaveShot(pFrame, QStringLiteral("mainframe"));
  }

  void unopenableFileEndsStartup_data()
  {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("firstLine");
    // Empty contents stand for no file at all, since the test then writes nothing.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("Failed to open document.");
    QTest::newRow("not a set-up") << QByteArray("\x0dNOT-A-SETUP!!")
                                  << QStringLiteral("Unexpected file format.");
    QTest::newRow("cut short") << QByteArray("\x0dRV3100-000001\x01")
                               << QStringLiteral("Unexpected file format.");
  }
  void unopenableFileEndsStartup()
  {
    QFETCH(QByteArray, contents);
    QFETCH(QString, firstLine);
    const QString strPath = m_dir.filePath(QStringLiteral("broken.rv3"));
    // The rows share one path, so a file left by an earlier row has to go, or "missing" could find
    // it.
    QFile::remove(strPath);
    if (!contents.isEmpty()) {
      QFile file(strPath);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(contents);
    }
    const std::optional<int> nExit =
        m_pApp->InitInstance({QStringLiteral("wevo"), QStringLiteral("--no-splash"), strPath});
    QVERIFY(nExit.has_value());
    // The exit code only has to be something other than 0, the value that --help and --version end
    // with.
    QVERIFY(*nExit != 0);
    QCOMPARE(m_pPrompt->m_texts.size(), 1);
    // Only the first line is compared word for word; the path is looked for anywhere in the
    // message.
    QCOMPARE(m_pPrompt->m_texts.first().section(QLatin1Char('\n'), 0, 0), firstLine);
    QVERIFY(m_pPrompt->m_texts.first().contains(strPath));
    // The main frame exists even though start-up failed, but no half-loaded document may be left
    // in it.
    QVERIFY(m_pApp->GetMainFrame()->GetTerminalTemplate().GetDocuments().isEmpty());
  }

  void searchPatternsFromSettings_data()
  {
    QTest::addColumn<QString>("baseDir");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("firstPattern");
    QTest::addColumn<QString>("secondFile");
    QTest::newRow("no slash") << "/srv/plug" << QString() << "/srv/plug/*.mlp"
                              << "*.mlp";
    // A slash at the end of the directory must not be doubled: "/srv/plug" and "/srv/plug/" give
    // the same pattern.
    QTest::newRow("slash") << "/srv/plug/" << QString() << "/srv/plug/*.mlp"
                           << "*.mlp";
    // A filter from the settings replaces "*.mlp" in both patterns, the program directory's
    // included.
    QTest::newRow("filter") << "/srv/plug"
                            << "*.dll"
                            << "/srv/plug/*.dll"
                            << "*.dll";
  }
  void searchPatternsFromSettings()
  {
    QFETCH(QString, baseDir);
    QFETCH(QString, filter);
    QFETCH(QString, firstPattern);
    QFETCH(QString, secondFile);
    {
      // The settings object is closed at the end of this block, before InitInstance() reads the
      // values.
      QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
      if (!baseDir.isNull())
        settings.setValue(QStringLiteral("BaseDir"), baseDir);
      if (!filter.isEmpty())
        settings.setValue(QStringLiteral("Plugins/MeasLeaderFilter"), filter);
    }
    QCOMPARE(m_pApp->InitInstance({QStringLiteral("wevo"), QStringLiteral("--no-splash")}), std::nullopt);
    const QString strProgramDir = QCoreApplication::applicationDirPath();
    // The order matters as well: the configured directory comes first and the program's own
    // second.
    QCOMPARE(m_pApp->GetPluginPatterns(), (QStringList{firstPattern, strProgramDir + "/" + secondFile}));
  }

  void helpAndVersionEndAtOnce_data()
  {
    QTest::addColumn<QString>("option");
    QTest::newRow("help") << "--help";
    QTest::newRow("version") << "--version";
  }
  void helpAndVersionEndAtOnce()
  {
    QFETCH(QString, option);
    // A present 0 differs from the empty result of a normal start: the program is to end, and
    // successfully.
    QCOMPARE(m_pApp->InitInstance({QStringLiteral("wevo"), option}), std::optional<int>(0));
    // The options are handled before a main frame is made.
    QVERIFY(!m_pApp->GetMainFrame());
  }

  void menusFollowActiveWindow()
  {
    const QString strPath = m_dir.filePath(QStringLiteral("menus.rv3"));
    QVERIFY(WriteSetup(strPath));
    QCOMPARE(m_pApp->InitInstance({QStringLiteral("wevo"), QStringLiteral("--no-splash"), strPath}),
             std::nullopt);
    CMainFrame* pFrame = m_pApp->GetMainFrame();
    CWevoDoc* pDoc = pFrame->GetTerminalTemplate().GetDocuments().first();
    QCOMPARE(pFrame->GetMenuId(), int(MENU_TERMINAL));

    auto* pDisplay = new CFakeDisplayFrame(pDoc);
    pFrame->GetMdiArea()->addSubWindow(pDisplay);
    pDisplay->show();
    // Activated explicitly, so that the check does not depend on whether showing a window also
    // activates it.
    pFrame->GetMdiArea()->setActiveSubWindow(pDisplay);
    QCOMPARE(pFrame->GetMenuId(), int(MENU_DISPLAY));
    QCOMPARE(pFrame->GetActiveDocument(), pDoc);
    // Deleted before the document is closed, as it still points to that document.
    delete pDisplay;

    QVERIFY(pFrame->GetTerminalTemplate().CloseDocument(pDoc));
    QCOMPARE(pFrame->GetMenuId(), int(MENU_NO_DOCUMENT));
  }

  void frontPanelsShowTheDisplayMenus()
  {
    const QString strPath = m_dir.filePath(QStringLiteral("panel.rv3"));
    {
      CWevoDoc stored(QStringList{});
      // The display flag on a configured scale is what gives the document a front panel when it is
      // opened again.
      stored.GetScale(5)->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
      QVERIFY(stored.OnSaveDocument(strPath));
    }
    QCOMPARE(m_pApp->InitInstance({QStringLiteral("wevo"), QStringLiteral("--no-splash"), strPath}),
             std::nullopt);
    CMainFrame* pFrame = m_pApp->GetMainFrame();
    CWevoDoc* pDoc = pFrame->GetTerminalTemplate().GetDocuments().first();
    QMdiSubWindow* pPanel = nullptr;
    // With one scale shown, the window that is not the terminal must be its panel.
    for (QMdiSubWindow* pWindow : pFrame->GetMdiArea()->subWindowList())
      if (pWindow != pFrame->GetTerminalTemplate().GetTerminalFrame(pDoc))
        pPanel = pWindow;
    QVERIFY(pPanel);
    pFrame->GetMdiArea()->setActiveSubWindow(pPanel);
    QCOMPARE(pFrame->GetMenuId(), int(MENU_DISPLAY));
    QCOMPARE(pFrame->GetActiveDocument(), pDoc);
    QVERIFY(pFrame->GetTerminalTemplate().CloseDocument(pDoc));
    // Closing the document has to remove the panel along with the terminal, and is checked without
    // waiting.
    QVERIFY(pFrame->GetMdiArea()->subWindowList().isEmpty());
  }

private:
  QTemporaryDir m_dir;
  // Declared before the application, so it is also destroyed after it if cleanup() has not run.
  std::unique_ptr<CRecordingPrompt> m_pPrompt;
  std::unique_ptr<CWevoApp> m_pApp;
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
