#pragma once

#include <QMainWindow>
#include <QStringList>
#include <memory>

class CDesktopDialogs;
class COutputKindDialogs;
class CDisplayTemplate;
class CLeaderHelpList;
class CLockIndicators;
class CMeasLeaderRegistry;
class COverviewWindows;
class CRecentFileList;
class CPrompt;
class CTerminalTemplate;
class CWevoDoc;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// The main window: the documents' windows in one window area, with menus that follow the kind of
// the active window (none, terminal, display), the toolbar and the status bar.
class CMainFrame : public QMainWindow
{
  Q_OBJECT

public:
  // pPrompt stands in for the message boxes when given (tests, a run without a user).
  explicit CMainFrame(const QStringList& pluginPatterns, CPrompt* pPrompt = nullptr,
                      QWidget* pParent = nullptr);
  ~CMainFrame() override;

  QMdiArea* GetMdiArea() const { return m_pArea; }
  CTerminalTemplate& GetTerminalTemplate() const { return *m_pTerminalTemplate; }
  // The MainMenuId shown now.
  int GetMenuId() const { return m_nMenuId; }
  // The document of the active window, or null.
  CWevoDoc* GetActiveDocument() const;
  CLeaderHelpList& GetLeaderHelpList() const { return *m_pHelpList; }
  CLockIndicators& GetLockIndicators() const { return *m_pLocks; }
  CRecentFileList& GetRecentFiles() const { return *m_pRecentFiles; }
  // Each document's Indicators and Events windows and the status bar's line pane.
  COverviewWindows& GetOverview() const { return *m_pOverview; }
  // Opens a file of the recent-file list; one that cannot be opened leaves the list.
  void OpenRecentFile(const QString& strPath);
  // strPath is opened or saved without entering the recent-file list (the demo's passing set-ups).
  void KeepOutOfRecentFiles(const QString& strPath) { m_notRecent << strPath; }

  // The commands of the menus and the toolbar.
  void OnFileNew();
  void OnFileOpen();
  void OnFileClose();
  void OnFileSave();
  void OnFileSaveAs();
  void OnWindowArrange();
  // Activates pWindow from the Window menu: shown again and restored when it was minimized.
  void ActivateWindow(QMdiSubWindow* pWindow);

protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
  void closeEvent(QCloseEvent* pEvent) override;
  void dragEnterEvent(QDragEnterEvent* pEvent) override;
  void dropEvent(QDropEvent* pEvent) override;

private:
  QAction* AddAction(int nTextId, int nPromptId, const QKeySequence& shortcut = QKeySequence());
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void UpdateMenus();
  void UpdateTitle();
  void UpdateRecentFiles();
  void UpdateWindowMenu(QMenu* pMenu);
  void ChooseMoreWindows();
  void SyncOverview();
  // Opens a help page, telling the user when no browser could show it.
  void OpenHelp(const QString& strPath);

  // The frame's own leaders, for the Help menu only: loaded first, unloaded last.
  std::unique_ptr<CMeasLeaderRegistry> m_pLeaders;
  std::unique_ptr<CPrompt> m_pOwnPrompt;
  CPrompt* m_pPrompt;
  QMdiArea* m_pArea;
  std::unique_ptr<CDesktopDialogs> m_pDialogs;
  std::unique_ptr<COutputKindDialogs> m_pOutputDialogs;
  std::unique_ptr<CDisplayTemplate> m_pDisplayTemplate;
  CTerminalTemplate* m_pTerminalTemplate;
  int m_nMenuId = 0;

  struct CActions
  {
    QAction* m_pNew;
    QAction* m_pOpen;
    QAction* m_pClose;
    QAction* m_pSave;
    QAction* m_pSaveAs;
    QAction* m_pExit;
    QAction* m_pToolBar;
    QAction* m_pStatusBar;
    QAction* m_pSettings;
    QAction* m_pIndicators;
    QAction* m_pEvents;
    QAction* m_pStatistics;
    QAction* m_pCascade;
    QAction* m_pTile;
    QAction* m_pArrange;
    QAction* m_pMoreWindows;
    QAction* m_pHelpIndex;
    QAction* m_pHelpTopics;
    QAction* m_pLeaders;
    QAction* m_pAbout;
    QAction* m_pContextHelp;
    QAction* m_pHelp;
  } m_actions{};
  QList<QAction*> m_recentActions;
  QStringList m_notRecent;
  std::unique_ptr<CRecentFileList> m_pRecentFiles;
  CLeaderHelpList* m_pHelpList = nullptr;
  CLockIndicators* m_pLocks = nullptr;
  QList<QMenu*> m_menusNoDoc;
  QList<QMenu*> m_menusDoc;
  QLabel* m_pMessagePane = nullptr;
  COverviewWindows* m_pOverview = nullptr;
  // The Window menu's numbered entries, made anew each time it opens.
  QList<QAction*> m_windowActions;
};
