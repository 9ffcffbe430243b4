#pragma once

#include "gui/app/DocFrame.h"

#include <QMdiSubWindow>

class CTerminalView;

// The terminal's window in the main frame. It is the document's own window: closing it closes
// the document, after the save-changes question.
class CTerminalFrame : public QMdiSubWindow, public CDocFrame
{
  Q_OBJECT

public:
  CTerminalFrame(CWevoDoc* pDoc, QWidget* pParent = nullptr);

  CWevoDoc* GetDocument() const override { return m_pDoc; }
  int GetMenuId() const override { return MENU_TERMINAL; }
  CTerminalView* GetView() const { return m_pView; }
  // The caption: the document's title followed by " - Terminal".
  void SetDocTitle(const QString& strDocTitle);

signals:
  // The close box was used; the owner decides whether the document closes.
  void CloseRequested(CWevoDoc* pDoc);

protected:
  void closeEvent(QCloseEvent* pEvent) override;

private:
  CWevoDoc* m_pDoc;
  CTerminalView* m_pView;
};
