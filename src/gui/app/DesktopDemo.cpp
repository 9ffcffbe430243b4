#include "gui/app/DesktopDemo.h"

#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "demo/DemoSetup.h"
#include "gui/app/GuiStrings.h"
#include "gui/app/MainFrame.h"
#include "gui/app/TerminalTemplate.h"
#include "sim/SimBus.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <algorithm>

// A line of the demo's weighing log as wide as its records get, and how many of them show.
constexpr const char* DEMO_RECORD_SAMPLE = "2026-12-31 23:59:59;08;Bagging line;4000.0;g;0.0;g;4000.0;g";
constexpr int DEMO_RECORD_LINES = 10;

CDesktopDemo::CDesktopDemo(CMainFrame& frame, const QStringList& pluginPatterns, QObject* pParent)
    : QObject(pParent), m_frame(frame), m_pluginPatterns(pluginPatterns), m_pBus(std::make_unique<CSimBus>())
{
}

// The bus goes last: the documents on it are closed with the main frame before.
CDesktopDemo::~CDesktopDemo() = default;

bool CDesktopDemo::Start(QString& strError)
{
  if (!m_pBus->OpenPty()) {
    strError = GuiString(IDS_DEMO_FAILED).arg(GuiString(IDS_DEMO_NO_PTY));
    return false;
  }
  CDemoSetup::SetUpBus(*m_pBus);

  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/wevo-demo-XXXXXX"));
  if (!dir.isValid()) {
    strError = GuiString(IDS_DEMO_FAILED).arg(dir.errorString());
    return false;
  }
  dir.setAutoRemove(false);
  const QString strSetupPath = dir.filePath(QStringLiteral("demo.rv3"));
  m_strLogPath = dir.filePath(QStringLiteral("weighing.log"));
  {
    CWevoDoc setup(m_pluginPatterns);
    if (CDemoSetup::Fill(setup, m_pBus->SlavePath(), m_strLogPath, GuiString(IDS_DEMO_WINDOW_TITLE)) !=
        DEMO_SETUP_OK) {
      strError = GuiString(IDS_DEMO_FAILED).arg(GuiString(IDS_DEMO_NO_LEADER));
      return false;
    }
    setup.GetLine().SetStoredOnline(true);
    if (!setup.OnSaveDocument(strSetupPath)) {
      strError = GuiString(IDS_DEMO_FAILED).arg(QDir::toNativeSeparators(strSetupPath));
      return false;
    }
  }
  // A set-up of a passing demo is nothing to open again later.
  m_frame.KeepOutOfRecentFiles(strSetupPath);
  // The document's own messages have told the user why it could not be opened.
  if (!m_frame.GetTerminalTemplate().OpenDocumentFile(strSetupPath))
    return false;

  LayOut();
  // The window manager maximizes the main window only now: the windows follow the area's size
  // until it has its own.
  m_frame.GetMdiArea()->viewport()->installEventFilter(this);
  auto* pLabel =
      new QLabel(GuiString(IDS_DEMO_STATUS).arg(m_pBus->SlavePath(), QDir::toNativeSeparators(m_strLogPath)));
  pLabel->setObjectName(QStringLiteral("labelDemo"));
  m_frame.statusBar()->addPermanentWidget(pLabel);
  return true;
}

void CDesktopDemo::LayOut()
{
  QMdiArea& area = *m_frame.GetMdiArea();
  QWidget* pRecords = nullptr;
  for (QWidget* pWindow : QApplication::topLevelWidgets()) {
    if (pWindow->isVisible() && pWindow->windowTitle() == GuiString(IDS_DEMO_WINDOW_TITLE))
      pRecords = pWindow;
  }
  // Room for the records beside the panels when the panels still fit whole in fewer columns.
  QRect rcPanels;
  if (pRecords) {
    const int nBeside = area.viewport()->width() - RecordsSize(*pRecords).width() - pRecords->width() +
                        pRecords->findChild<QTextEdit*>()->width();
    rcPanels = LayOutSideBySide(area, nBeside);
  }
  if (!pRecords || rcPanels.bottom() >= area.viewport()->height())
    rcPanels = LayOutSideBySide(area);
  if (pRecords)
    PlaceRecordsWindow(*pRecords, area, rcPanels);
}

bool CDesktopDemo::eventFilter(QObject* pWatched, QEvent* pEvent)
{
  if (pEvent->type() == QEvent::Resize && pWatched == m_frame.GetMdiArea()->viewport()) {
    LayOut();
    if (m_frame.isMaximized() && m_frame.frameGeometry() != m_frame.geometry())
      pWatched->removeEventFilter(this);
  }
  return QObject::eventFilter(pWatched, pEvent);
}

QSize CDesktopDemo::RecordsSize(const QWidget& window)
{
  const auto* pText = window.findChild<QTextEdit*>();
  if (!pText)
    return {};
  const QFontMetrics metrics = pText->fontMetrics();
  const int nChrome = 2 * pText->frameWidth() + 2 * static_cast<int>(pText->document()->documentMargin());
  // Each record ends its line, so the caret waits on a line of its own below the last one.
  return QSize(metrics.horizontalAdvance(QString::fromLatin1(DEMO_RECORD_SAMPLE)) + nChrome +
                   pText->verticalScrollBar()->sizeHint().width(),
               (DEMO_RECORD_LINES + 1) * metrics.lineSpacing() + nChrome);
}

void CDesktopDemo::PlaceRecordsWindow(QWidget& window, const QMdiArea& area, const QRect& rcPanels)
{
  // Ten records of the demo's weighing log, one line each, beside the panels where the screen has
  // room, else below them; a screen too small for either keeps every record on its line and cuts
  // what does not fit.
  auto* pText = window.findChild<QTextEdit*>();
  if (!pText)
    return;
  pText->setLineWrapMode(QTextEdit::NoWrap);
  const QFontMetrics metrics = pText->fontMetrics();
  QSize text = RecordsSize(window);
  const QWidget* pMain = area.window();
  const QRect rcScreen = pMain->screen() ? pMain->screen()->availableGeometry() : pMain->frameGeometry();
  const QPoint ptArea = rcScreen.topLeft() +
                        (pMain->geometry().topLeft() - pMain->frameGeometry().topLeft()) +
                        area.viewport()->mapTo(pMain, QPoint(0, 0));
  const QRect rcPanelsOnScreen = rcPanels.translated(ptArea);
  const QSize margins = window.size() - pText->size();
  const int nFrameWidth = window.frameGeometry().width() - window.width();
  const int nRoomRight = rcScreen.right() - rcPanelsOnScreen.right() - nFrameWidth - margins.width();
  const int nRoomBelow = rcScreen.bottom() - rcPanelsOnScreen.bottom() - margins.height() -
                         (window.frameGeometry().height() - window.height()) - 2 * metrics.lineSpacing();
  QPoint ptAt(rcPanelsOnScreen.right() + 1, rcPanelsOnScreen.top());
  if (nRoomRight < text.width() && nRoomBelow >= text.height())
    ptAt = QPoint(rcPanelsOnScreen.left(), rcPanelsOnScreen.bottom() + 1);
  else if (nRoomRight < text.width())
    // The records' ends scroll into view: the scroll bar for that takes its room below them.
    text = QSize(std::max(nRoomRight, 0), text.height() + pText->horizontalScrollBar()->sizeHint().height());
  pText->setMinimumSize(text);
  window.resize(text + margins);
  window.move(ptAt);
}

QRect CDesktopDemo::LayOutSideBySide(QMdiArea& area, int nWidth)
{
  QRect rcAll;
  if (nWidth < 0)
    nWidth = area.viewport()->width();
  QPoint ptNext(0, 0);
  int nRowHeight = 0;
  for (QMdiSubWindow* pWindow : area.subWindowList(QMdiArea::CreationOrder)) {
    if (!pWindow->isVisible() || pWindow->isMinimized())
      continue;
    const QSize size = pWindow->frameGeometry().size();
    if (ptNext.x() > 0 && ptNext.x() + size.width() > nWidth) {
      ptNext = QPoint(0, ptNext.y() + nRowHeight);
      nRowHeight = 0;
    }
    pWindow->move(ptNext);
    rcAll |= QRect(ptNext, size);
    ptNext.rx() += size.width();
    nRowHeight = std::max(nRowHeight, size.height());
  }
  return rcAll;
}
