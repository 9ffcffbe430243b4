#pragma once

#include <QPoint>
#include <QString>

// The window of a display output. The core keeps the text and decides every change; the window only
// shows it. The desktop program implements it with a small text window that the user cannot close,
// the command line with events on its console.
class CDisplayOutputWindow
{
public:
  CDisplayOutputWindow() = default;
  CDisplayOutputWindow(const CDisplayOutputWindow&) = delete;
  CDisplayOutputWindow& operator=(const CDisplayOutputWindow&) = delete;
  virtual ~CDisplayOutputWindow() = default;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetCaption(const QString& strCaption) = 0;
  // Moves the keyboard focus to the text, which brings the window forward; called before each write.
  virtual void Activate() = 0;
  virtual void ClearText() = 0;
  // Adds strText at the end and leaves the caret after it.
  virtual void AppendText(const QString& strText) = 0;
  // Deletes the first nCount characters, never more than the text holds.
  virtual void RemoveFront(qsizetype nCount) = 0;
  // The window's top-left corner relative to that of its owner window, in pixels.
  virtual QPoint GetOffset() const = 0;
  // Puts the top-left corner at offset from the owner's, keeping the window's size.
  virtual void MoveTo(const QPoint& offset) = 0;
};
