/*
 * Keeps a tool window with a text field for a display output and finds it a place clear of the
 * windows already open. Show places the window once, when its owner is visible, and the event
 * filter repeats that as the owner moves or resizes, for as long as the window stays where it was
 * put. MoveTo sets a position explicitly and ends both. Text is appended at the end and removed
 * from the front.
 */
#include "gui/output/DisplayOutputWnd.h"

#include "gui/app/GuiStrings.h"
#include "gui/output/ClearPlacement.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

// The flags give a title bar without a close box.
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
  if (!m_pDialog)
    return;
  if (!m_bPlaced)
    PlaceClear();
  m_pDialog->show();
}

// With the owner hidden, m_bPlaced stays false and the next Show tries again. Once the owner is
// visible the flag is set even if no room is found, and the window then keeps its position.
void CDisplayOutputWnd::PlaceClear()
{
  QWidget* pOwner = m_pDialog->parentWidget();
  if (!pOwner || !pOwner->isVisible())
    return;
  m_bPlaced = true;
  QList<QRect> taken;
  QList<QRect> regions;
  if (const auto* pArea = pOwner->findChild<QMdiArea*>()) {
    const QWidget* pViewport = pArea->viewport();
    // The MDI area comes first, the whole screen second. All rectangles are in global coordinates,
    // since Find compares them with each other.
    regions << QRect(pViewport->mapToGlobal(QPoint(0, 0)), pViewport->size());
    for (const QMdiSubWindow* pWindow : pArea->subWindowList()) {
      if (pWindow->isVisible())
        taken << QRect(pViewport->mapToGlobal(pWindow->pos()), pWindow->size());
    }
  }
  for (const QObject* pChild : pOwner->children()) {
    const auto* pOther = qobject_cast<const QDialog*>(pChild);
    if (pOther && pOther != m_pDialog && pOther->isVisible() &&
        pOther->objectName() == m_pDialog->objectName())
      taken << pOther->frameGeometry();
  }
  if (const QScreen* pScreen = pOwner->screen())
    regions << pScreen->availableGeometry();
  // Before it is first shown the window has no frame yet; its owner's is as large as any.
  const QSize size = m_pDialog->isVisible() ? m_pDialog->frameGeometry().size()
                                            : m_pDialog->size().expandedTo(m_pDialog->minimumSizeHint()) +
                                                  pOwner->frameGeometry().size() - pOwner->size();
  QPoint ptAt;
  if (!CClearPlacement::Find(size, taken, regions, ptAt))
    return;
  m_pDialog->move(ptAt);
  m_ptPlaced = ptAt;
  // The filter is installed on the first successful placing only, not on each repeat.
  if (!m_bFollowOwner)
    pOwner->installEventFilter(this);
  m_bFollowOwner = true;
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

// Moving the cursor first drops any selection, which the insertion would otherwise replace; the
// second move keeps the newest text in view.
void CDisplayOutputWnd::AppendText(const QString& strText)
{
  if (!m_pText)
    return;
  m_pText->moveCursor(QTextCursor::End);
  m_pText->insertPlainText(strText);
  m_pText->moveCursor(QTextCursor::End);
}

// Uses a cursor of its own to select nCount characters from the start: 5 turns "hello world" into
// " world". A count beyond the text removes all of it.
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

// The offset runs from the owner's frame corner to this window's, the form MoveTo takes. With the
// owner at (100,50) and the window at (340,210) it is (240,160); without an owner it is the screen
// position.
QPoint CDisplayOutputWnd::GetOffset() const
{
  return m_pDialog ? m_pDialog->frameGeometry().topLeft() - OwnerOrigin() : QPoint();
}

void CDisplayOutputWnd::MoveTo(const QPoint& offset)
{
  if (!m_pDialog)
    return;
  m_pDialog->move(OwnerOrigin() + offset);
  // Keeps the next Show from choosing another place, and the line below keeps the owner's moves
  // from doing so.
  m_bPlaced = true;
  m_bFollowOwner = false;
}

bool CDisplayOutputWnd::eventFilter(QObject* pWatched, QEvent* pEvent)
{
  // The owner's events are dealt with first and passed on, or the key handling below would swallow
  // Escape in the main window.
  if (m_pDialog && pWatched == m_pDialog->parentWidget()) {
    // The window manager frames and places the main window only after it is shown, which moves the
    // panels: a window placed clear of them is placed again while it is where it was put (its frame
    // there, or its inside when the window manager framed it only afterwards).
    if ((pEvent->type() == QEvent::Move || pEvent->type() == QEvent::Resize) && m_bFollowOwner &&
        m_pDialog->isVisible() &&
        (m_pDialog->frameGeometry().topLeft() == m_ptPlaced || m_pDialog->geometry().topLeft() == m_ptPlaced))
      PlaceClear();
    return QObject::eventFilter(pWatched, pEvent);
  }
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
