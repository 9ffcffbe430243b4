/*
 * Runs the main window around an MDI area: its menus, toolbar, status bar and dropped files lead
 * to the terminal template, which opens, saves and closes the documents. A command finds its
 * document through the current subwindow, which has one only if it is also a CDocFrame. When a
 * subwindow is activated or the set of documents changes, the menus, the title and the overview
 * windows are worked out again from that subwindow and the template's document list. The
 * constructor's order matters: dialogs and templates come first, then the actions, then the menus
 * and bars that hold those actions.
 */
#include "gui/app/MainFrame.h"

#include "core/doc/WevoDoc.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "gui/app/DesktopDialogs.h"
#include "gui/app/DesktopPrompt.h"
#include "gui/app/DialogWidth.h"
#include "gui/app/DisplayTemplate.h"
#include "gui/app/DocFrame.h"
#include "gui/app/GuiStrings.h"
#include "gui/app/LockIndicators.h"
#include "gui/app/OverviewWindows.h"
#include "gui/app/RecentFileList.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/display/ScaleDisplayForm.h"
#include "gui/display/ScaleDisplayFrame.h"
#include "gui/help/HelpPages.h"
#include "gui/help/LeaderHelpList.h"
#include "gui/output/OutputKindDialogs.h"
#include "gui/pictures/AboutBox.h"
#include "gui/pictures/LinkLabel.h"
#include "gui/records/StatisticsWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QWhatsThis>

// The Window menu lists this many windows by number; the rest are behind "More Windows...".
constexpr qsizetype MAIN_WINDOW_MENU_COUNT = 9;

// A null pPrompt makes the frame create and own a desktop prompt. A given one is not deleted here
// and must outlive the frame, because the terminal template and OpenHelp use it too.
CMainFrame::CMainFrame(const QStringList& pluginPatterns, CPrompt* pPrompt, QWidget* pParent)
    : QMainWindow(pParent), m_pLeaders(std::make_unique<CMeasLeaderRegistry>()), m_pPrompt(pPrompt),
      m_pArea(new QMdiArea), m_pRecentFiles(std::make_unique<CRecentFileList>())
{
  m_pLeaders->Scan(nullptr, pluginPatterns);
  setObjectName(QStringLiteral("mainFrame"));
  setWindowTitle(GuiString(IDS_APP_TITLE));
  setWindowIcon(QIcon(QStringLiteral(":/icons/wevo.png")));
  setAcceptDrops(true);
  if (!m_pPrompt) {
    m_pOwnPrompt = std::make_unique<CDesktopPrompt>(this);
    m_pPrompt = m_pOwnPrompt.get();
  }
  m_pArea->setObjectName(QStringLiteral("mdiArea"));
  // Windows moved out of the area stay reachable.
  m_pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(m_pArea);
  // Must exist before CreateStatusBar, which asks it to add its panes.
  m_pOverview = new COverviewWindows(this, m_pArea);

  // Every dialog from here on, the leaders' own among them, shows its caption whole.
  new CDialogWidth(this);
  // Needed before CreateActions, which asks it at once whether the Settings sheet can run.
  m_pDialogs = std::make_unique<CDesktopDialogs>(this);
  // Before any document exists, so that every display output it loads gets its window.
  m_pOutputDialogs = std::make_unique<COutputKindDialogs>(this);
  m_pDisplayTemplate = std::make_unique<CDisplayTemplate>(m_pArea);
  // The terminal template takes the display template as an argument, so it can only be made
  // second.
  m_pTerminalTemplate = new CTerminalTemplate(m_pArea, m_pPrompt, m_pDialogs.get(), m_pDisplayTemplate.get(),
                                              pluginPatterns, this);
  // The display template's titles come from the terminal template, which did not exist when the
  // display template was made, so the link is set afterwards. The lambda reads m_pTerminalTemplate
  // at each call.
  m_pDisplayTemplate->SetDocTitle(
      [this](const CWevoDoc* pDoc) { return m_pTerminalTemplate->GetTitle(pDoc); });
  // The document's title becomes the suggested file name: "Scales1" is offered as "Scales1.rv3".
  // Cancelling the dialog returns an empty path.
  m_pTerminalTemplate->SetPathChooser([this](const QString& strTitle) {
    return QFileDialog::getSaveFileName(this, QString(), strTitle + QStringLiteral(".rv3"),
                                        GuiString(IDS_FILE_FILTER));
  });

  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  // Qt also emits this with a null window when no subwindow is active any more. The argument is
  // ignored, and each step asks the area for its current subwindow instead.
  connect(m_pArea, &QMdiArea::subWindowActivated, this, [this] {
    UpdateMenus();
    UpdateTitle();
    SyncOverview();
  });
  connect(m_pTerminalTemplate, &CTerminalTemplate::DocumentsChanged, this, [this] {
    CDisplayTemplate::UpdateTitles(m_pTerminalTemplate->GetDocuments());
    UpdateMenus();
    UpdateTitle();
    SyncOverview();
  });
  connect(m_pTerminalTemplate, &CTerminalTemplate::FileUsed, this, [this](const QString& strPath) {
    // Paths in m_notRecent are opened and saved like others but never enter the recent list from
    // here.
    if (m_notRecent.contains(strPath))
      return;
    m_pRecentFiles->Add(strPath);
    UpdateRecentFiles();
  });
  // The filter sits on the application because Qt sends the What's This events to top-level
  // windows, not just to this one. It therefore sees every event in the program and has to stay
  // cheap.
  qApp->installEventFilter(this);
  connect(m_pTerminalTemplate, &CTerminalTemplate::StatusReport, this,
          [this](const QString& strText) { statusBar()->showMessage(strText); });
  // No signal has fired yet, so the first state is set by hand: without a document, Save and the
  // other document commands start disabled. The title was already set above.
  UpdateMenus();
  UpdateRecentFiles();
}

// The terminal template is a child of the frame, but it is deleted by hand: otherwise it would go
// only in the base class destructors, after the dialogs, the display template and the frame's own
// prompt, which it was given, are already destroyed. Deleting it also takes it off the child list,
// so it is not deleted twice.
CMainFrame::~CMainFrame()
{
  // Comes first, so that events sent while the documents close no longer reach eventFilter.
  qApp->removeEventFilter(this);
  // The documents go before the seams they use.
  delete m_pTerminalTemplate;
}

// Splits the two table texts into the parts of an action. In a menu text, what follows a tab is
// dropped, so "&Save\tCtrl+S" would give "&Save"; the shortcut itself comes from the argument. The
// action belongs to the frame but is in no menu or bar until the caller puts it there.
QAction* CMainFrame::AddAction(int nTextId, int nPromptId, const QKeySequence& shortcut)
{
  QString strText = GuiString(nTextId);
  // The menu's own column shows the shortcut; the text keeps only the item's name.
  strText = strText.section(QLatin1Char('\t'), 0, 0);
  auto* pAction = new QAction(strText, this);
  // The first line of the prompt goes to the status bar and the rest to the tooltip. Without a
  // line break, Qt's default tooltip, taken from the action's text, stays.
  const QString strPrompt = GuiString(nPromptId);
  pAction->setStatusTip(strPrompt.section(QLatin1Char('\n'), 0, 0));
  if (strPrompt.contains(QLatin1Char('\n')))
    pAction->setToolTip(strPrompt.section(QLatin1Char('\n'), 1));
  if (!shortcut.isEmpty())
    pAction->setShortcut(shortcut);
  return pAction;
}

void CMainFrame::CreateActions()
{
  CActions& a = m_actions;
  a.m_pNew = AddAction(IDS_MENU_NEW, IDS_PROMPT_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N));
  a.m_pNew->setIcon(QIcon(QStringLiteral(":/icons/new.png")));
  a.m_pNew->setWhatsThis(GuiString(IDS_WHATSTHIS_TOOL_NEW));
  a.m_pOpen = AddAction(IDS_MENU_OPEN, IDS_PROMPT_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O));
  a.m_pOpen->setIcon(QIcon(QStringLiteral(":/icons/open.png")));
  a.m_pOpen->setWhatsThis(GuiString(IDS_WHATSTHIS_TOOL_OPEN));
  a.m_pClose = AddAction(IDS_MENU_CLOSE, IDS_PROMPT_FILE_CLOSE);
  a.m_pSave = AddAction(IDS_MENU_SAVE, IDS_PROMPT_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S));
  a.m_pSave->setIcon(QIcon(QStringLiteral(":/icons/save.png")));
  a.m_pSave->setWhatsThis(GuiString(IDS_WHATSTHIS_TOOL_SAVE));
  a.m_pSaveAs = AddAction(IDS_MENU_SAVE_AS, IDS_PROMPT_FILE_SAVE_AS);
  a.m_pExit = AddAction(IDS_MENU_EXIT, IDS_PROMPT_APP_EXIT);
  a.m_pToolBar = AddAction(IDS_MENU_TOOLBAR, IDS_PROMPT_VIEW_TOOLBAR);
  a.m_pToolBar->setCheckable(true);
  a.m_pStatusBar = AddAction(IDS_MENU_STATUS_BAR, IDS_PROMPT_VIEW_STATUS_BAR);
  a.m_pStatusBar->setCheckable(true);
  a.m_pSettings = AddAction(IDS_MENU_SETTINGS, IDS_PROMPT_SETTINGS);
  a.m_pSettings->setObjectName(QStringLiteral("actionSettings"));
  a.m_pSettings->setEnabled(m_pDialogs->CanRunSettingsSheet());
  a.m_pIndicators = AddAction(IDS_MENU_INDICATORS, IDS_PROMPT_VIEW_INDICATORS,
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
  a.m_pIndicators->setObjectName(QStringLiteral("actionIndicators"));
  a.m_pEvents =
      AddAction(IDS_MENU_EVENTS, IDS_PROMPT_VIEW_EVENTS, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  a.m_pEvents->setObjectName(QStringLiteral("actionEvents"));
  a.m_pStatistics = AddAction(IDS_MENU_STATISTICS, IDS_PROMPT_STATISTICS);
  a.m_pStatistics->setObjectName(QStringLiteral("actionStatistics"));
  a.m_pCascade = AddAction(IDS_MENU_CASCADE, IDS_PROMPT_WINDOW_CASCADE);
  a.m_pTile = AddAction(IDS_MENU_TILE, IDS_PROMPT_WINDOW_TILE);
  a.m_pArrange = AddAction(IDS_MENU_ARRANGE, IDS_PROMPT_WINDOW_ARRANGE);
  a.m_pMoreWindows = AddAction(IDS_MENU_MORE_WINDOWS, IDS_PROMPT_MORE_WINDOWS);
  a.m_pMoreWindows->setObjectName(QStringLiteral("actionMoreWindows"));
  a.m_pHelpIndex = AddAction(IDS_MENU_HELP_INDEX, IDS_PROMPT_HELP_INDEX);
  a.m_pHelpTopics = AddAction(IDS_MENU_HELP_TOPICS, IDS_PROMPT_HELP_FINDER);
  a.m_pLeaders = AddAction(IDS_MENU_LEADERS, IDS_PROMPT_LEADER_HELP);
  a.m_pLeaders->setEnabled(false);
  a.m_pAbout = AddAction(IDS_MENU_ABOUT, IDS_PROMPT_APP_ABOUT);
  a.m_pAbout->setIcon(QIcon(QStringLiteral(":/icons/about.png")));
  a.m_pAbout->setWhatsThis(GuiString(IDS_WHATSTHIS_TOOL_ABOUT));
  a.m_pContextHelp =
      AddAction(IDS_MENU_CONTEXT_HELP, IDS_PROMPT_CONTEXT_HELP, QKeySequence(Qt::SHIFT | Qt::Key_F1));
  a.m_pContextHelp->setIcon(QIcon(QStringLiteral(":/icons/contexthelp.png")));
  a.m_pContextHelp->setWhatsThis(GuiString(IDS_WHATSTHIS_TOOL_CONTEXT_HELP));
  a.m_pHelp = AddAction(IDS_MENU_HELP_TOPICS, IDS_PROMPT_HELP, QKeySequence(Qt::Key_F1));
  a.m_pHelp->setObjectName(QStringLiteral("actionHelp"));
  // A shortcut works only through a visible widget that holds its action. The F1 action is in no
  // menu or bar, and the context help action is only on the toolbar, which the user can hide, so
  // both are added to the frame itself.
  addActions({a.m_pContextHelp, a.m_pHelp});
  // A fixed set of actions is made once and shared by both File menus. UpdateRecentFiles later
  // shows, hides and relabels them, so the menus need no rebuilding.
  for (int n = 0; n < CRecentFileList::RECENT_FILE_COUNT; ++n) {
    QAction* pRecent = AddAction(IDS_MENU_RECENT_FILE, IDS_PROMPT_FILE_MRU);
    // The path is read from the action when it is chosen, since the same action stands for
    // different files over time. toString() gives a copy, so relabelling the actions during the
    // call does not change it.
    connect(pRecent, &QAction::triggered, this,
            [this, pRecent] { OpenRecentFile(pRecent->data().toString()); });
    m_recentActions << pRecent;
  }

  connect(a.m_pNew, &QAction::triggered, this, &CMainFrame::OnFileNew);
  connect(a.m_pOpen, &QAction::triggered, this, &CMainFrame::OnFileOpen);
  connect(a.m_pClose, &QAction::triggered, this, &CMainFrame::OnFileClose);
  connect(a.m_pSave, &QAction::triggered, this, &CMainFrame::OnFileSave);
  connect(a.m_pSaveAs, &QAction::triggered, this, &CMainFrame::OnFileSaveAs);
  connect(a.m_pExit, &QAction::triggered, this, &QWidget::close);
  // Here and in the handlers below the document is looked up when the command runs, not when it is
  // connected. Without one, nothing happens.
  connect(a.m_pSettings, &QAction::triggered, this, [this] {
    if (CWevoDoc* pDoc = GetActiveDocument())
      pDoc->OnSettings();
  });
  connect(a.m_pIndicators, &QAction::triggered, this, [this] {
    if (CWevoDoc* pDoc = GetActiveDocument())
      m_pOverview->ShowIndicators(pDoc);
  });
  connect(a.m_pEvents, &QAction::triggered, this, [this] {
    if (CWevoDoc* pDoc = GetActiveDocument())
      m_pOverview->ShowEvents(pDoc);
  });
  connect(a.m_pMoreWindows, &QAction::triggered, this, &CMainFrame::ChooseMoreWindows);
  connect(a.m_pStatistics, &QAction::triggered, this, [this] {
    CWevoDoc* pDoc = GetActiveDocument();
    if (!pDoc)
      return;
    // From an indicator's panel, the window opens on that indicator.
    auto* pDisplay = dynamic_cast<CScaleDisplayFrame*>(m_pArea->currentSubWindow());
    // With any other subwindow current, such as the terminal, the address passed is 0.
    CStatisticsWnd::ShowFor(pDoc, pDisplay ? pDisplay->GetForm()->GetAddress() : 0, this);
  });
  connect(a.m_pAbout, &QAction::triggered, this, [this] { CAboutBox(this).exec(); });
  connect(a.m_pCascade, &QAction::triggered, m_pArea, &QMdiArea::cascadeSubWindows);
  connect(a.m_pTile, &QAction::triggered, m_pArea, &QMdiArea::tileSubWindows);
  connect(a.m_pArrange, &QAction::triggered, this, &CMainFrame::OnWindowArrange);
  connect(a.m_pContextHelp, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
  for (QAction* pHelp : {a.m_pHelp, a.m_pHelpIndex, a.m_pHelpTopics})
    connect(pHelp, &QAction::triggered, this,
            [this] { OpenHelp(CHelpPages::PagePath(QStringLiteral("index.html"))); });
}

// Builds two complete sets of menus once; UpdateMenus then only swaps them. The actions are shared
// between the sets, so an enabled or checked state set once holds in both.
void CMainFrame::CreateMenus()
{
  const CActions& a = m_actions;
  auto* pFileNoDoc = new QMenu(GuiString(IDS_MENU_FILE), this);
  pFileNoDoc->addActions({a.m_pNew, a.m_pOpen});
  pFileNoDoc->addSeparator();
  pFileNoDoc->addActions(m_recentActions);
  pFileNoDoc->addSeparator();
  pFileNoDoc->addAction(a.m_pExit);
  auto* pFileDoc = new QMenu(GuiString(IDS_MENU_FILE), this);
  pFileDoc->addActions({a.m_pNew, a.m_pOpen, a.m_pClose, a.m_pSave, a.m_pSaveAs});
  pFileDoc->addSeparator();
  pFileDoc->addActions(m_recentActions);
  pFileDoc->addSeparator();
  pFileDoc->addAction(a.m_pExit);

  auto* pViewNoDoc = new QMenu(GuiString(IDS_MENU_VIEW), this);
  pViewNoDoc->addActions({a.m_pToolBar, a.m_pStatusBar});
  auto* pViewDoc = new QMenu(GuiString(IDS_MENU_VIEW), this);
  pViewDoc->addActions({a.m_pToolBar, a.m_pStatusBar});
  pViewDoc->addSeparator();
  pViewDoc->addActions({a.m_pIndicators, a.m_pEvents, a.m_pStatistics});
  pViewDoc->addSeparator();
  pViewDoc->addAction(a.m_pSettings);

  auto* pWindow = new QMenu(GuiString(IDS_MENU_WINDOW), this);
  pWindow->setObjectName(QStringLiteral("menuWindow"));
  pWindow->addActions({a.m_pCascade, a.m_pTile, a.m_pArrange});
  // The window list is rebuilt each time the menu opens, so windows opened, closed or renamed in
  // between need no tracking.
  connect(pWindow, &QMenu::aboutToShow, this, [this, pWindow] { UpdateWindowMenu(pWindow); });

  auto* pHelp = new QMenu(GuiString(IDS_MENU_HELP), this);
  pHelp->addActions({a.m_pHelpIndex, a.m_pHelpTopics});
  pHelp->addSeparator();
  pHelp->addAction(a.m_pLeaders);
  pHelp->addSeparator();
  pHelp->addAction(a.m_pAbout);
  m_pHelpList = new CLeaderHelpList(*m_pLeaders, a.m_pLeaders, this);
  connect(pHelp, &QMenu::aboutToShow, this, [this, pHelp] { m_pHelpList->UpdateMenu(pHelp); });
  connect(m_pHelpList, &CLeaderHelpList::HelpFileChosen, this, [this](const QString& strPath) {
    if (!strPath.isEmpty())
      OpenHelp(strPath);
  });

  // The order here is the order on the menu bar. Help is the same menu in both sets, and Window
  // appears only with a document.
  m_menusNoDoc = {pFileNoDoc, pViewNoDoc, pHelp};
  m_menusDoc = {pFileDoc, pViewDoc, pWindow, pHelp};
}

void CMainFrame::CreateToolBar()
{
  QToolBar* pToolBar = addToolBar(GuiString(IDS_TOOLBAR_TITLE));
  pToolBar->setObjectName(QStringLiteral("toolBar"));
  pToolBar->setIconSize(QSize(16, 15));
  pToolBar->addActions({m_actions.m_pNew, m_actions.m_pOpen, m_actions.m_pSave});
  pToolBar->addSeparator();
  pToolBar->addActions({m_actions.m_pAbout, m_actions.m_pContextHelp});
  m_actions.m_pToolBar->setChecked(true);
  connect(m_actions.m_pToolBar, &QAction::toggled, pToolBar, &QToolBar::setVisible);
  // The two connections keep the menu's check mark and the toolbar in step, also when the toolbar
  // is hidden by some other way than the menu. They do not loop, because setting a state that
  // already holds emits nothing further.
  connect(pToolBar, &QToolBar::visibilityChanged, m_actions.m_pToolBar, &QAction::setChecked);
}

void CMainFrame::CreateStatusBar()
{
  m_pMessagePane = new QLabel(GuiString(IDS_IDLE_PROMPT));
  m_pMessagePane->setObjectName(QStringLiteral("messagePane"));
  statusBar()->setObjectName(QStringLiteral("statusBar"));
  // The stretch of 1 gives this pane the width the others leave. Temporary messages, such as the
  // actions' status tips and StatusReport texts, cover it while they show.
  statusBar()->addWidget(m_pMessagePane, 1);
  m_pOverview->CreatePanes(statusBar());
  // Adds its panes to the right of the widgets already there and belongs to the status bar, which
  // deletes it.
  m_pLocks = new CLockIndicators(statusBar());
  m_actions.m_pStatusBar->setChecked(true);
  connect(m_actions.m_pStatusBar, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
}

CWevoDoc* CMainFrame::GetActiveDocument() const
{
  // CDocFrame is not derived from QMdiSubWindow, so this casts across to another base of the same
  // object. The result is null both for no current subwindow and for one that shows no document.
  auto* pFrame = dynamic_cast<CDocFrame*>(m_pArea->currentSubWindow());
  return pFrame ? pFrame->GetDocument() : nullptr;
}

void CMainFrame::UpdateMenus()
{
  // The current window stays current while the main window is inactive, so the menus do not
  // change when the user looks at another program.
  auto* pFrame = dynamic_cast<CDocFrame*>(m_pArea->currentSubWindow());
  const int nMenuId = pFrame ? pFrame->GetMenuId() : MENU_NO_DOCUMENT;
  // Settings is a command of the active document.
  m_actions.m_pSettings->setEnabled(pFrame && m_pDialogs->CanRunSettingsSheet());
  // The toolbar's Save stays on screen without a document; it has nothing to save then.
  m_actions.m_pSave->setEnabled(pFrame != nullptr);
  m_actions.m_pSaveAs->setEnabled(pFrame != nullptr);
  m_actions.m_pIndicators->setEnabled(pFrame != nullptr);
  m_actions.m_pEvents->setEnabled(pFrame != nullptr);
  // The enabled states above are refreshed on every call, but the bar is refilled only when the id
  // changes. Going from one terminal to another (129 to 129) stops here; from a terminal to a
  // display (129 to 104) the bar is refilled, though both ids use m_menusDoc.
  if (nMenuId == m_nMenuId)
    return;
  m_nMenuId = nMenuId;
  // This only takes the menus off the bar. They belong to the frame, so they survive and can be
  // added again.
  menuBar()->clear();
  for (QMenu* pMenu : nMenuId == MENU_NO_DOCUMENT ? m_menusNoDoc : m_menusDoc)
    menuBar()->addMenu(pMenu);
}

// For a document titled "Scales1" the result is "Wevo - Scales1"; without a document it is just
// "Wevo".
void CMainFrame::UpdateTitle()
{
  const CWevoDoc* pDoc = GetActiveDocument();
  const QString strApp = GuiString(IDS_APP_TITLE);
  setWindowTitle(pDoc ? strApp + QStringLiteral(" - ") + m_pTerminalTemplate->GetTitle(pDoc) : strApp);
}

void CMainFrame::UpdateRecentFiles()
{
  const QStringList& files = m_pRecentFiles->GetFiles();
  for (int n = 0; n < m_recentActions.size(); ++n) {
    QAction* pRecent = m_recentActions.at(n);
    // With two recent files, the actions at 0 and 1 show and the rest are hidden. A hidden action
    // keeps its old path and text until a file takes its place again.
    pRecent->setVisible(n < files.size());
    if (n >= files.size())
      continue;
    pRecent->setData(files.at(n));
    // The first file "/data/a&b.rv3" becomes "&1 /data/a&&b.rv3": the 1 is the access key, and the
    // doubled ampersand shows as a single one instead of marking another key. The path is filled
    // in last, so a "%1" inside it is left alone. The list is const, so the replacement works on a
    // copy.
    pRecent->setText(GuiString(IDS_MENU_RECENT_FILE)
                         .arg(n + 1)
                         .arg(QString(files.at(n)).replace(QLatin1Char('&'), QStringLiteral("&&"))));
  }
}

void CMainFrame::OpenRecentFile(const QString& strPath)
{
  if (m_pTerminalTemplate->OpenDocumentFile(strPath))
    return;
  // A file that did not open leaves the list, so a dead entry is offered only once. After a
  // success there is nothing to do here, as paths are added by the FileUsed handler.
  m_pRecentFiles->Remove(strPath);
  UpdateRecentFiles();
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
  if (pEvent->type() == QEvent::EnterWhatsThisMode)
    m_pMessagePane->setText(GuiString(IDS_HELP_MODE_PROMPT));
  else if (pEvent->type() == QEvent::LeaveWhatsThisMode)
    m_pMessagePane->setText(GuiString(IDS_IDLE_PROMPT));
  // The filter only watches: the events are passed to the base class and not consumed, so What's
  // This mode works as usual.
  return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::OnFileNew()
{
  m_pTerminalTemplate->NewDocument();
}

void CMainFrame::OnFileOpen()
{
  const QString strPath =
      QFileDialog::getOpenFileName(this, QString(), QString(), GuiString(IDS_FILE_FILTER));
  // A cancelled dialog returns an empty path.
  if (!strPath.isEmpty())
    m_pTerminalTemplate->OpenDocumentFile(strPath);
}

void CMainFrame::OnFileClose()
{
  if (CWevoDoc* pDoc = GetActiveDocument())
    m_pTerminalTemplate->CloseDocument(pDoc);
}

void CMainFrame::OnFileSave()
{
  if (CWevoDoc* pDoc = GetActiveDocument())
    m_pTerminalTemplate->SaveDocument(pDoc);
}

void CMainFrame::OnFileSaveAs()
{
  if (CWevoDoc* pDoc = GetActiveDocument())
    m_pTerminalTemplate->SaveDocumentAs(pDoc);
}

void CMainFrame::OnWindowArrange()
{
  // Minimized windows in a row along the bottom of the window area, left to right.
  int nX = 0;
  for (QMdiSubWindow* pWindow : m_pArea->subWindowList()) {
    if (!pWindow->isMinimized())
      continue;
    // Positions are relative to the viewport. In a viewport 600 high, two minimized windows of 160
    // by 30 go to (0, 570) and (160, 570). The row does not wrap; the area's scroll bars reach
    // windows beyond the right edge.
    pWindow->move(nX, m_pArea->viewport()->height() - pWindow->height());
    nX += pWindow->width();
  }
}

void CMainFrame::OpenHelp(const QString& strPath)
{
  // Without a browser to start the help says so, as the About box's link does, also when the
  // desktop's opener finds none only after it has started.
  const auto fnNoBrowser = [this] {
    m_pPrompt->MessageBox(CLinkLabel::ErrorText(LINK_NO_BROWSER), PROMPT_ICON_WARNING, PROMPT_BUTTONS_OK);
  };
  // A false result reports a failure at once, and the callback one that shows up later. The
  // callback may run after this method has returned, so it captures the frame and no local
  // variable.
  if (!CHelpPages::OpenFile(strPath, this, fnNoBrowser))
    fnNoBrowser();
}

// Runs on every activation as well as on document changes, so AddDocument is called again for
// documents it has already been given and must accept that. The titles are passed each time, which
// carries a renamed document over.
void CMainFrame::SyncOverview()
{
  for (CWevoDoc* pDoc : m_pTerminalTemplate->GetDocuments()) {
    m_pOverview->AddDocument(pDoc);
    m_pOverview->SetDocTitle(pDoc, m_pTerminalTemplate->GetTitle(pDoc));
  }
  m_pOverview->SetActiveDocument(GetActiveDocument());
}

void CMainFrame::UpdateWindowMenu(QMenu* pMenu)
{
  // Deleting an action also takes it out of the menu, so the old list and its separator disappear.
  // "More Windows..." is a lasting action of the frame and is only removed below, to be added
  // again at the end if needed.
  qDeleteAll(m_windowActions);
  m_windowActions.clear();
  pMenu->removeAction(m_actions.m_pMoreWindows);
  // Creation order keeps a window's number steady while the user switches between windows.
  // ChooseMoreWindows lists them in the same order.
  const QList<QMdiSubWindow*> windows = m_pArea->subWindowList(QMdiArea::CreationOrder);
  QList<QMdiSubWindow*> shown;
  for (QMdiSubWindow* pWindow : windows) {
    // Hidden subwindows are left out; minimized ones still count as visible and are listed.
    if (pWindow->isVisible())
      shown << pWindow;
  }
  if (shown.isEmpty())
    return;
  m_windowActions << pMenu->addSeparator();
  // With eleven visible windows, this lists 1 to 9 and "More Windows..." follows. With exactly
  // nine it is not added.
  for (qsizetype n = 0; n < shown.size() && n < MAIN_WINDOW_MENU_COUNT; ++n) {
    QMdiSubWindow* pWindow = shown.at(n);
    // An ampersand in the title is doubled so that it shows as text. windowTitle() returns a copy,
    // so the window's own title does not change.
    auto* pAction =
        pMenu->addAction(GuiString(IDS_MENU_WINDOW_ITEM)
                             .arg(n + 1)
                             .arg(pWindow->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&"))));
    pAction->setStatusTip(GuiString(IDS_PROMPT_WINDOW_ITEM));
    pAction->setCheckable(true);
    pAction->setChecked(pWindow == m_pArea->currentSubWindow());
    // The window may be destroyed while its action still exists. The QPointer then becomes null
    // and the action does nothing.
    connect(pAction, &QAction::triggered, this, [this, pWindow = QPointer<QMdiSubWindow>(pWindow)] {
      if (pWindow)
        ActivateWindow(pWindow);
    });
    m_windowActions << pAction;
  }
  if (shown.size() > MAIN_WINDOW_MENU_COUNT)
    pMenu->addAction(m_actions.m_pMoreWindows);
}

void CMainFrame::ChooseMoreWindows()
{
  // The two lists are filled together, so a position in titles is also the position of its window
  // in shown.
  QList<QMdiSubWindow*> shown;
  QStringList titles;
  for (QMdiSubWindow* pWindow : m_pArea->subWindowList(QMdiArea::CreationOrder)) {
    if (!pWindow->isVisible())
      continue;
    shown << pWindow;
    titles << pWindow->windowTitle();
  }
  // indexOf gives -1 when the current window is hidden or there is none; the dialog then starts on
  // the first entry.
  const qsizetype nCurrent = std::max<qsizetype>(0, shown.indexOf(m_pArea->currentSubWindow()));
  bool bOk = false;
  const QString strChosen =
      QInputDialog::getItem(this, GuiString(IDS_SELECT_WINDOW_TITLE), GuiString(IDS_SELECT_WINDOW_LABEL),
                            titles, static_cast<int>(nCurrent), false, &bOk);
  const qsizetype nChosen = titles.indexOf(strChosen);
  // The dialog returns a text even when it is cancelled, so bOk has to be checked as well as the
  // position.
  if (bOk && nChosen >= 0)
    ActivateWindow(shown.at(nChosen));
}

void CMainFrame::ActivateWindow(QMdiSubWindow* pWindow)
{
  // Activating a minimized window would leave it minimized, so it is restored first.
  if (pWindow->isMinimized())
    pWindow->showNormal();
  m_pArea->setActiveSubWindow(pWindow);
}

// File Exit arrives here too, through close(). If CloseAllDocuments returns false, the event is
// ignored and the program stays open.
void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
  if (m_pTerminalTemplate->CloseAllDocuments())
    pEvent->accept();
  else
    pEvent->ignore();
}

// Without acceptance here Qt would send no drop event. Whether the URLs are local files is checked
// only in dropEvent.
void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
  if (pEvent->mimeData()->hasUrls())
    pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
  // Several files dropped together are opened one after another; URLs that are not local files are
  // skipped without a message.
  for (const QUrl& url : pEvent->mimeData()->urls())
    if (url.isLocalFile())
      m_pTerminalTemplate->OpenDocumentFile(url.toLocalFile());
  pEvent->acceptProposedAction();
}
