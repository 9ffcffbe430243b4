/*
 * Keeps one record per document, keyed by its pointer, that holds its two dock windows, its title
 * and its count of unseen events. Signals from a document's line health and event log update that
 * record and redraw the status-bar panes when the document is the active one. The docks are made
 * on first request and sized a turn of the event loop later. When a document is destroyed its
 * record goes first, then its docks, so late signals and timers look the key up before using it.
 */
#include "gui/app/OverviewWindows.h"

#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/health/EventLog.h"
#include "core/health/LineHealth.h"
#include "gui/app/GuiStrings.h"
#include "gui/display/ScaleDisplayForm.h"
#include "gui/display/ScaleDisplayFrame.h"
#include "gui/line/EventsWnd.h"
#include "gui/line/IndicatorsWnd.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <QTimer>

// The rows the Indicators window shows when it first docks.
constexpr int OVERVIEW_DOCK_ROWS = 12;

COverviewWindows::COverviewWindows(QMainWindow* pFrame, QMdiArea* pArea)
    : QObject(pFrame), m_pFrame(pFrame), m_pArea(pArea)
{
}

void COverviewWindows::CreatePanes(QStatusBar* pStatusBar)
{
  m_pUnseenPane = new QLabel;
  m_pUnseenPane->setObjectName(QStringLiteral("unseenPane"));
  m_pUnseenPane->setWhatsThis(GuiString(IDS_WHATSTHIS_EVENTS));
  m_pLinePane = new QLabel;
  m_pLinePane->setObjectName(QStringLiteral("linePane"));
  m_pLinePane->setWhatsThis(GuiString(IDS_WHATSTHIS_LINE_PANE));
  pStatusBar->addPermanentWidget(m_pUnseenPane);
  pStatusBar->addPermanentWidget(m_pLinePane);
  // Brings the new panes in line with the current state; with no active document both are hidden.
  UpdatePanes();
}

void COverviewWindows::AddDocument(CWevoDoc* pDoc)
{
  // A second round of connections would count every event twice, so a known document is left as it
  // is.
  if (!pDoc || m_docs.contains(pDoc))
    return;
  m_docs.insert(pDoc, CDocWindows());
  connect(pDoc, &QObject::destroyed, this, &COverviewWindows::OnDocumentDestroyed);
  // The active document is compared when the signal arrives, not when it is connected, so
  // switching documents needs no reconnecting.
  connect(&pDoc->GetHealth(), &CLineHealth::LineChanged, this, [this, pDoc] {
    if (pDoc == m_pActive)
      UpdatePanes();
  });
  connect(&pDoc->GetEvents(), &CEventLog::Added, this, [this, pDoc] {
    if (IsEventsVisible(pDoc))
      return;
    ++m_docs[pDoc].m_nUnseen;
    if (pDoc == m_pActive)
      UpdatePanes();
  });
}

void COverviewWindows::OnDocumentDestroyed(QObject* pObject)
{
  // The key only: the document is gone, and its windows go with it at once, so that none is left
  // showing a table that no longer exists.
  auto* pDoc = static_cast<CWevoDoc*>(pObject);
  // Taken out before the docks are deleted, so a visibility signal during their destruction finds
  // no entry. The QPointers are null for a dock never made or already gone, and deleting null does
  // nothing.
  const CDocWindows windows = m_docs.take(pDoc);
  delete windows.m_pIndicators.data();
  delete windows.m_pEvents.data();
  if (m_pActive == pDoc) {
    // Cleared before the panes are redrawn, because UpdatePanes would otherwise ask the destroyed
    // document for its line text.
    m_pActive = nullptr;
    UpdatePanes();
  }
}

void COverviewWindows::SetActiveDocument(CWevoDoc* pDoc)
{
  m_pActive = pDoc;
  UpdatePanes();
}

void COverviewWindows::SetDocTitle(CWevoDoc* pDoc, const QString& strTitle)
{
  // A document not yet added is ignored, so AddDocument has to come before its first title.
  auto it = m_docs.find(pDoc);
  if (it == m_docs.end())
    return;
  // Stored as well as passed on, since a dock made later takes its title from here.
  it->m_strTitle = strTitle;
  if (it->m_pIndicators)
    it->m_pIndicators->SetDocTitle(strTitle);
  if (it->m_pEvents)
    it->m_pEvents->SetDocTitle(strTitle);
}

CIndicatorsWnd* COverviewWindows::ShowIndicators(CWevoDoc* pDoc)
{
  AddDocument(pDoc);
  CDocWindows& windows = m_docs[pDoc];
  if (!windows.m_pIndicators) {
    windows.m_pIndicators = new CIndicatorsWnd(pDoc, windows.m_strTitle, m_pFrame);
    m_pFrame->addDockWidget(Qt::BottomDockWidgetArea, windows.m_pIndicators);
    // Whichever dock was made first, Indicators ends up on the left and Events on the right.
    if (windows.m_pEvents)
      m_pFrame->splitDockWidget(windows.m_pIndicators, windows.m_pEvents, Qt::Horizontal);
    connect(windows.m_pIndicators, &CIndicatorsWnd::IndicatorActivated, this,
            [this](CWevoDoc* pOf, int nAddress) { BringPanelToFront(m_pArea, pOf, nAddress); });
  }
  windows.m_pIndicators->show();
  windows.m_pIndicators->raise();
  FitDocksLater(pDoc);
  return windows.m_pIndicators;
}

CEventsWnd* COverviewWindows::ShowEvents(CWevoDoc* pDoc)
{
  AddDocument(pDoc);
  CDocWindows& windows = m_docs[pDoc];
  if (!windows.m_pEvents) {
    windows.m_pEvents = new CEventsWnd(pDoc, windows.m_strTitle, m_pFrame);
    m_pFrame->addDockWidget(Qt::BottomDockWidgetArea, windows.m_pEvents);
    if (windows.m_pIndicators)
      m_pFrame->splitDockWidget(windows.m_pIndicators, windows.m_pEvents, Qt::Horizontal);
    // Covers the dock being shown by other means than ShowEvents. The lookup also keeps operator[]
    // from making a new entry for a document already removed.
    connect(windows.m_pEvents, &QDockWidget::visibilityChanged, this, [this, pDoc](bool bVisible) {
      if (!bVisible || !m_docs.contains(pDoc))
        return;
      m_docs[pDoc].m_nUnseen = 0;
      if (pDoc == m_pActive)
        UpdatePanes();
    });
  }
  windows.m_pEvents->show();
  windows.m_pEvents->raise();
  FitDocksLater(pDoc);
  // Cleared here too, as a dock that was already visible sends no visibility signal.
  windows.m_nUnseen = 0;
  UpdatePanes();
  return windows.m_pEvents;
}

CIndicatorsWnd* COverviewWindows::GetIndicatorsWnd(CWevoDoc* pDoc) const
{
  // value() returns a default record for an unknown document, hence null, and adds nothing to the
  // table.
  return m_docs.value(pDoc).m_pIndicators;
}

CEventsWnd* COverviewWindows::GetEventsWnd(CWevoDoc* pDoc) const
{
  return m_docs.value(pDoc).m_pEvents;
}

int COverviewWindows::GetUnseenCount(CWevoDoc* pDoc) const
{
  return m_docs.value(pDoc).m_nUnseen;
}

void COverviewWindows::FitDocksLater(CWevoDoc* pDoc)
{
  // Once the main window has laid the new dock out, which sizes given before would not survive.
  QTimer::singleShot(0, this, [this, pDoc] {
    // The document may be destroyed before the timer fires; its pointer serves only as a key until
    // it is found.
    if (m_docs.contains(pDoc))
      FitDocks(m_docs[pDoc]);
  });
}

void COverviewWindows::FitDocks(const CDocWindows& windows)
{
  // The Indicators window shows its columns whole and about a dozen rows; Events takes the rest.
  if (!windows.m_pIndicators)
    return;
  const QSize size = windows.m_pIndicators->GetFullSize(OVERVIEW_DOCK_ROWS);
  m_pFrame->resizeDocks({windows.m_pIndicators}, {size.height()}, Qt::Vertical);
  // Widths are shared only while both are docked. In a frame 1200 wide with Indicators needing
  // 500, Events gets 700; in one 400 wide the difference is negative and Events is given 1.
  if (windows.m_pEvents && !windows.m_pIndicators->isFloating() && !windows.m_pEvents->isFloating())
    m_pFrame->resizeDocks({windows.m_pIndicators, windows.m_pEvents},
                          {size.width(), std::max(1, m_pFrame->width() - size.width())}, Qt::Horizontal);
}

bool COverviewWindows::IsEventsVisible(CWevoDoc* pDoc) const
{
  const CEventsWnd* pWnd = GetEventsWnd(pDoc);
  // A floating dock is a window of its own, so the frame's visibility is asked separately.
  return pWnd && pWnd->isVisible() && m_pFrame->isVisible();
}

void COverviewWindows::UpdatePanes()
{
  // Documents can be added or activated before CreatePanes; until then there is nothing to draw
  // on.
  if (!m_pLinePane)
    return;
  m_pLinePane->setText(m_pActive ? m_pActive->GetHealth().GetLineText() : QString());
  m_pLinePane->setVisible(m_pActive != nullptr);
  const int nUnseen = GetUnseenCount(m_pActive);
  m_pUnseenPane->setText(nUnseen > 0 ? GuiString(IDS_EVENTS_UNSEEN).arg(nUnseen) : QString());
  m_pUnseenPane->setVisible(nUnseen > 0);
}

void COverviewWindows::BringPanelToFront(QMdiArea* pArea, CWevoDoc* pDoc, int nAddress)
{
  const CScale* pScale = pDoc ? pDoc->GetScale(nAddress) : nullptr;
  // An address without a scale, or a scale without a view of the expected form, leaves the windows
  // as they are.
  if (!pScale || !pScale->m_pView)
    return;
  auto* pForm = dynamic_cast<CScaleDisplayForm*>(pScale->m_pView);
  if (!pForm)
    return;
  pDoc->ShowScaleDisplay(nAddress, true);
  CScaleDisplayFrame* pFrame = pForm->Frame();
  if (!pFrame)
    return;
  if (pFrame->isMinimized())
    pFrame->showNormal();
  pArea->setActiveSubWindow(pFrame);
}
