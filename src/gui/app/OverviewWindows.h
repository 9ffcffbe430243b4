#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class CEventsWnd;
class CIndicatorsWnd;
class CWevoDoc;
class QLabel;
class QMainWindow;
class QMdiArea;
class QStatusBar;

// The operator's overview in the main frame: each document's Indicators and Events windows (made
// when first asked for, gone with their document), and two status-bar panes for the active
// document: its line ("COM1 9600 8N1 on-line, 2 of 12 not answering") and the events not yet seen
// in its Events window.
class COverviewWindows : public QObject
{
  Q_OBJECT

public:
  COverviewWindows(QMainWindow* pFrame, QMdiArea* pArea);

  // Puts the panes into the status bar, before the lock indicators' permanent panes.
  void CreatePanes(QStatusBar* pStatusBar);
  // Watches a document that came; idempotent.
  void AddDocument(CWevoDoc* pDoc);
  // The document whose line and unseen events the panes show; null for none.
  void SetActiveDocument(CWevoDoc* pDoc);
  // The windows take the document's new title.
  void SetDocTitle(CWevoDoc* pDoc, const QString& strTitle);

  // Shows, raises and returns the document's window, made first if need be.
  CIndicatorsWnd* ShowIndicators(CWevoDoc* pDoc);
  CEventsWnd* ShowEvents(CWevoDoc* pDoc);
  CIndicatorsWnd* GetIndicatorsWnd(CWevoDoc* pDoc) const;
  CEventsWnd* GetEventsWnd(CWevoDoc* pDoc) const;
  // Events added while the document's Events window was not visible.
  int GetUnseenCount(CWevoDoc* pDoc) const;

  // Shows the panel of nAddress, restored if it was minimized, and makes it the active window.
  static void BringPanelToFront(QMdiArea* pArea, CWevoDoc* pDoc, int nAddress);

private:
  struct CDocWindows
  {
    QPointer<CIndicatorsWnd> m_pIndicators;
    QPointer<CEventsWnd> m_pEvents;
    QString m_strTitle;
    int m_nUnseen = 0;
  };
  void OnDocumentDestroyed(QObject* pDoc);
  void FitDocks(const CDocWindows& windows);
  void FitDocksLater(CWevoDoc* pDoc);
  void UpdatePanes();
  bool IsEventsVisible(CWevoDoc* pDoc) const;

  QMainWindow* m_pFrame;
  QMdiArea* m_pArea;
  QHash<CWevoDoc*, CDocWindows> m_docs;
  CWevoDoc* m_pActive = nullptr;
  QLabel* m_pLinePane = nullptr;
  QLabel* m_pUnseenPane = nullptr;
};
