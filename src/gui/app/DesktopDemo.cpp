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
#include <QStatusBar>
#include <QTemporaryDir>
#include <algorithm>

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
  // The document's own messages have told the user why it could not be opened.
  if (!m_frame.GetTerminalTemplate().OpenDocumentFile(strSetupPath))
    return false;

  // The records window goes beside the panels rather than over them.
  QMdiArea& area = *m_frame.GetMdiArea();
  const QRect rcPanels = LayOutSideBySide(area);
  for (QWidget* pWindow : QApplication::topLevelWidgets()) {
    if (pWindow->isVisible() && pWindow->windowTitle() == GuiString(IDS_DEMO_WINDOW_TITLE))
      pWindow->move(area.viewport()->mapToGlobal(QPoint(rcPanels.right() + 1, rcPanels.top())));
  }
  auto* pLabel =
      new QLabel(GuiString(IDS_DEMO_STATUS).arg(m_pBus->SlavePath(), QDir::toNativeSeparators(m_strLogPath)));
  pLabel->setObjectName(QStringLiteral("labelDemo"));
  m_frame.statusBar()->addPermanentWidget(pLabel);
  return true;
}

QRect CDesktopDemo::LayOutSideBySide(QMdiArea& area)
{
  QRect rcAll;
  const int nWidth = area.viewport()->width();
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
