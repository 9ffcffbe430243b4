#pragma once

#include "core/doc/TrafficTerminal.h"

#include <QPlainTextEdit>

class CWevoDoc;

// The terminal keeps at most this many lines; the oldest go first, so a document left open for
// months stays fast.
constexpr int TERMINAL_MAX_LINES = 20000;

// The document's terminal: the line's traffic as people read it. Typed characters are never
// inserted; each one opens the direct-command dialog through the document.
class CTerminalView : public QPlainTextEdit, public CTrafficTerminal
{
  Q_OBJECT

public:
  CTerminalView(CWevoDoc* pDoc, QWidget* pParent = nullptr);

  CWevoDoc* GetDocument() const { return m_pDoc; }
  void AppendTraffic(const QString& strText) override;

protected:
  void keyPressEvent(QKeyEvent* pEvent) override;

private:
  CWevoDoc* m_pDoc;
};
