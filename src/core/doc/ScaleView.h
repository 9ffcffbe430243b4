#pragma once

#include <QPoint>

// Hints the document passes to OnUpdate.
enum ScaleViewHint : int {
  DOC_HINT_CLOSE_VIEW = 1, // object: const int* address whose view the document is destroying
  DOC_HINT_STATUS = 67,    // object: the finished status request; re-read lamps and display
  DOC_HINT_LIMITS = 68,    // object: the finished limits request; re-read limits and tare
};

// One indicator's live display, made by a CScaleViewFactory and owned by the document, which
// destroys it (and so its frame) when the address is freed or the document closes. While on-line
// a view runs its own poll timer at its record's refresh rate and calls the document's PollScale.
class CScaleView
{
public:
  CScaleView() = default;
  CScaleView(const CScaleView&) = delete;
  CScaleView& operator=(const CScaleView&) = delete;
  virtual ~CScaleView() = default;

  // Binds the view to nAddress: one immediate poll, then off-line.
  virtual void SetScaleAddress(int nAddress) = 0;
  // Starts (true) or stops (false) the poll timer; off-line views show that they are.
  virtual void SetOnline(bool bOnline) = 0;
  // A document change: nHint is a ScaleViewHint, pObject as listed there. Views never destroy
  // themselves in response.
  virtual void OnUpdate(int nHint, const void* pObject) = 0;

  // Shows or hides the view's frame; hiding keeps the view, its timer and its place.
  virtual void ShowFrame(bool bShow) = 0;
  // Rebuilds the frame's title from the record.
  virtual void UpdateFrameTitle() = 0;
  // The frame's top-left corner relative to the area that holds it.
  virtual QPoint GetFramePosition() const = 0;
  virtual void MoveFrame(const QPoint& ptTopLeft) = 0;
};
