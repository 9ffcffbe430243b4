#include "gui/display/ScaleDisplayFrame.h"

#include "core/doc/WevoDoc.h"
#include "gui/display/ScaleDisplayForm.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>

CScaleDisplayFrame::CScaleDisplayFrame(CWevoDoc* pDoc, DocTitle fnDocTitle)
    : m_pDoc(pDoc), m_fnDocTitle(std::move(fnDocTitle))
{
  setWindowIcon(QIcon(QStringLiteral(":/icons/display.png")));
  setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

CScaleDisplayForm* CScaleDisplayFrame::CreateDisplay(QMdiArea* pArea, CWevoDoc* pDoc, DocTitle fnDocTitle)
{
  auto* pFrame = new CScaleDisplayFrame(pDoc, std::move(fnDocTitle));
  auto* pForm = new CScaleDisplayForm(pDoc);
  pFrame->setWidget(pForm);
  // The panel is a picture of fixed size: the frame fits around it and stays so.
  pFrame->layout()->setSizeConstraint(QLayout::SetFixedSize);
  pArea->addSubWindow(pFrame);
  pFrame->show();
  // A stored position moves it afterwards; without one, the panels fill rows from the top left in
  // the order they are made, which is address order, so the first ones are seen first.
  pFrame->move(FindFreePlace(*pArea, *pFrame));
  return pForm;
}

QPoint CScaleDisplayFrame::FindFreePlace(const QMdiArea& area, const QMdiSubWindow& window)
{
  const QSize size = window.size();
  const int nWidth = std::max(area.viewport()->width(), size.width());
  const auto fnTaken = [&](const QRect& rc) {
    for (const QMdiSubWindow* pOther : area.subWindowList()) {
      if (pOther != &window && pOther->isVisible() && !pOther->isMinimized() &&
          pOther->geometry().intersects(rc))
        return true;
    }
    return false;
  };
  for (int nRow = 0; nRow < DOC_LAST_ADDRESS; ++nRow) {
    for (int nX = 0; nX + size.width() <= nWidth; nX += size.width()) {
      const QRect rc(QPoint(nX, nRow * size.height()), size);
      if (!fnTaken(rc))
        return rc.topLeft();
    }
  }
  return QPoint(0, 0);
}

CScaleDisplayFrame::~CScaleDisplayFrame()
{
  // Destroyed with its window area (the main window closing before the document): the form is
  // the document's and must outlive the frame, so it is taken out rather than destroyed.
  if (CScaleDisplayForm* pForm = GetForm())
    pForm->setParent(nullptr);
}

CScaleDisplayForm* CScaleDisplayFrame::GetForm() const
{
  return qobject_cast<CScaleDisplayForm*>(widget());
}

void CScaleDisplayFrame::UpdateTitle()
{
  const CScaleDisplayForm* pForm = GetForm();
  QString strTitle = m_fnDocTitle ? m_fnDocTitle(m_pDoc) : QString();
  if (pForm && !strTitle.isEmpty())
    strTitle += QStringLiteral(" - ");
  if (pForm)
    strTitle += pForm->GetScaleTitle();
  // Taken literally: "[*]" would otherwise be the window system's modified mark.
  setWindowTitle(strTitle.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void CScaleDisplayFrame::closeEvent(QCloseEvent* pEvent)
{
  pEvent->ignore();
  const CScaleDisplayForm* pForm = GetForm();
  if (m_pDoc && pForm)
    m_pDoc->ShowScaleDisplay(pForm->GetAddress(), false);
}

void CScaleDisplayFrame::changeEvent(QEvent* pEvent)
{
  // The window area can still maximise a subwindow (a double click on its title bar, the system
  // menu); the panel keeps its size.
  if (pEvent->type() == QEvent::WindowStateChange && isMaximized())
    showNormal();
  // Minimized, the frame is a title bar like any other window's; held at the panel's size it would
  // shrink to a sliver the window area cannot line up with the others or restore.
  if (pEvent->type() == QEvent::WindowStateChange && layout()) {
    if (isMinimized()) {
      layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
      setMinimumSize(0, 0);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
      layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
  }
  QMdiSubWindow::changeEvent(pEvent);
}
