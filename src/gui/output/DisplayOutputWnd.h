#pragma once

#include "core/output/DisplayOutputWindow.h"

#include <QObject>
#include <QPointer>

class QDialog;
class QTextEdit;

// The window of a display output: a small tool window of the main window holding the text, which
// the user cannot close. Without a stored place it opens clear of the panels. The output owns this object;
// the window itself may go first with its owner window, and is destroyed with this object otherwise.
class CDisplayOutputWnd : public QObject, public CDisplayOutputWindow
{
  Q_OBJECT

public:
  explicit CDisplayOutputWnd(QWidget* pOwner);
  ~CDisplayOutputWnd() override;

  void Show() override;
  void Hide() override;
  void SetCaption(const QString& strCaption) override;
  void Activate() override;
  void ClearText() override;
  void AppendText(const QString& strText) override;
  void RemoveFront(qsizetype nCount) override;
  QPoint GetOffset() const override;
  void MoveTo(const QPoint& offset) override;

  QDialog* GetDialog() const { return m_pDialog; }

protected:
  // Keeps the window open against its close box, Escape and Enter; follows its owner while placed
  // clear.
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
  QPoint OwnerOrigin() const;
  // Puts a window that has no place yet where it covers no window of its owner's window area and
  // no other display output, inside the area where there is room, else elsewhere on the screen.
  void PlaceClear();

  QPointer<QDialog> m_pDialog;
  QPointer<QTextEdit> m_pText;
  // Moved to its stored place, or placed clear when first shown.
  bool m_bPlaced = false;
  // Placed clear, at m_ptPlaced: placed again when the owner moves or changes size, until the user
  // has moved it.
  bool m_bFollowOwner = false;
  QPoint m_ptPlaced;
};
