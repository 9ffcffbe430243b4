#include "gui/output/DisplayOutputWnd.h"

#include "gui/app/GuiStrings.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

CDisplayOutputWnd::CDisplayOutputWnd(QWidget* pOwner)
    : m_pDialog(new QDialog(pOwner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint))
{
  m_pDialog->setObjectName(QStringLiteral("displayOutputWindow"));
  m_pDialog->setWindowTitle(GuiString(IDS_DISPLAY_OUTPUT));
  m_pText = new QTextEdit(m_pDialog);
  m_pText->setObjectName(QStringLiteral("textDisplay"));
  m_pText->setAcceptRichText(false);
  m_pText->setWhatsThis(GuiString(IDS_WHATSTHIS_DISPLAY_WINDOW));
  auto* pLayout = new QVBoxLayout(m_pDialog);
  pLayout->setContentsMargins(6, 6, 6, 6);
  pLayout->addWidget(m_pText);
  m_pDialog->resize(300, 160);
  m_pDialog->installEventFilter(this);
  m_pText->installEventFilter(this);
}

CDisplayOutputWnd::~CDisplayOutputWnd()
{
  delete m_pDialog;
}

void CDisplayOutputWnd::Show()
{
  if (m_pDialog)
    m_pDialog->show();
}

void CDisplayOutputWnd::Hide()
{
  if (m_pDialog)
    m_pDialog->hide();
}

void CDisplayOutputWnd::SetCaption(const QString& strCaption)
{
  if (m_pDialog)
    m_pDialog->setWindowTitle(strCaption);
}

void CDisplayOutputWnd::Activate()
{
  if (m_pText && m_pDialog->isVisible()) {
    m_pDialog->raise();
    m_pText->setFocus();
  }
}

void CDisplayOutputWnd::ClearText()
{
  if (m_pText)
    m_pText->clear();
}

void CDisplayOutputWnd::AppendText(const QString& strText)
{
  if (!m_pText)
    return;
  m_pText->moveCursor(QTextCursor::End);
  m_pText->insertPlainText(strText);
  m_pText->moveCursor(QTextCursor::End);
}

void CDisplayOutputWnd::RemoveFront(qsizetype nCount)
{
  if (!m_pText)
    return;
  QTextCursor cursor(m_pText->document());
  cursor.setPosition(0);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, static_cast<int>(nCount));
  cursor.removeSelectedText();
  m_pText->moveCursor(QTextCursor::End);
}

QPoint CDisplayOutputWnd::OwnerOrigin() const
{
  const QWidget* pOwner = m_pDialog ? m_pDialog->parentWidget() : nullptr;
  return pOwner ? pOwner->frameGeometry().topLeft() : QPoint();
}

QPoint CDisplayOutputWnd::GetOffset() const
{
  return m_pDialog ? m_pDialog->frameGeometry().topLeft() - OwnerOrigin() : QPoint();
}

void CDisplayOutputWnd::MoveTo(const QPoint& offset)
{
  if (m_pDialog)
    m_pDialog->move(OwnerOrigin() + offset);
}

bool CDisplayOutputWnd::eventFilter(QObject* pWatched, QEvent* pEvent)
{
  if (pWatched == m_pDialog && pEvent->type() == QEvent::Close) {
    pEvent->ignore();
    return true;
  }
  if (pEvent->type() == QEvent::KeyPress) {
    const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
    // Enter belongs to the text; Escape would reject the dialog.
    if (nKey == Qt::Key_Escape)
      return true;
    if (pWatched == m_pDialog && (nKey == Qt::Key_Return || nKey == Qt::Key_Enter))
      return true;
  }
  return QObject::eventFilter(pWatched, pEvent);
}
