#include "gui/line/TerminalView.h"

#include "core/doc/WevoDoc.h"
#include "core/line/TerminalText.h"
#include "gui/app/GuiStrings.h"

#include <QKeyEvent>
#include <QScrollBar>

CTerminalView::CTerminalView(CWevoDoc* pDoc, QWidget* pParent) : QPlainTextEdit(pParent), m_pDoc(pDoc)
{
  setObjectName(QStringLiteral("terminalView"));
  setWhatsThis(GuiString(IDS_WHATSTHIS_TERMINAL));
  // Read-only keeps paste and delete from editing the record of the traffic; keys still arrive.
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMaximumBlockCount(TERMINAL_MAX_LINES);
  setUndoRedoEnabled(false);
}

void CTerminalView::AppendTraffic(const QString& strText)
{
  QString strShown = TerminalText(strText.toLatin1());
  if (strShown.isEmpty())
    return;
  // A CR LF pair is one line break; the editor would make two of it.
  strShown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(strShown);
  setTextCursor(cursor);
  // Dropping the oldest lines at the cap moves the end after the cursor was made visible.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CTerminalView::keyPressEvent(QKeyEvent* pEvent)
{
  const QString strText = pEvent->text();
  const bool bShortcut = pEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (strText.isEmpty() || bShortcut) {
    QPlainTextEdit::keyPressEvent(pEvent);
    return;
  }
  pEvent->accept();
  m_pDoc->SendDirectCommand(strText);
}
