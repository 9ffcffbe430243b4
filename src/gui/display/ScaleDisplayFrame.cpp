#include "gui/display/ScaleDisplayFrame.h"

#include "core/doc/WevoDoc.h"
#include "gui/display/ScaleDisplayForm.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>

CScaleDisplayFrame::CScaleDisplayFrame(CWevoDoc* pDoc, DocTitle fnDocTitle)
    : m_pDoc(pDoc), m_fnDocTitle(std::move(fnDocTitle))
{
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
  return pForm;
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
  QMdiSubWindow::changeEvent(pEvent);
}
