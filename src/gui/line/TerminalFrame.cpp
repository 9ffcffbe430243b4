#include "gui/line/TerminalFrame.h"

#include "gui/app/GuiStrings.h"
#include "gui/line/TerminalView.h"

#include <QCloseEvent>

CTerminalFrame::CTerminalFrame(CWevoDoc* pDoc, QWidget* pParent)
    : QMdiSubWindow(pParent), m_pDoc(pDoc), m_pView(new CTerminalView(pDoc))
{
  setObjectName(QStringLiteral("terminalFrame"));
  setWidget(m_pView);
  setWindowIcon(QIcon(QStringLiteral(":/icons/terminal.png")));
}

void CTerminalFrame::SetDocTitle(const QString& strDocTitle)
{
  setWindowTitle(strDocTitle + GuiString(IDS_TERMINAL_SUFFIX));
}

void CTerminalFrame::closeEvent(QCloseEvent* pEvent)
{
  // The document's owner closes this window together with the document, or keeps both open.
  pEvent->ignore();
  emit CloseRequested(m_pDoc);
}
