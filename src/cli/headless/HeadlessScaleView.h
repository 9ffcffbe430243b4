#pragma once

#include "core/doc/ScaleView.h"

#include <QObject>
#include <QTimer>

class CRunObserver;
class CWevoDoc;

// One indicator's view without a window: a poll timer at the record's refresh rate while on-line,
// and the decoded replies handed to an observer. Hiding and showing change nothing here; the
// frame position is kept so that a document stored later keeps it too.
class CHeadlessScaleView : public QObject, public CScaleView
{
  Q_OBJECT

public:
  // pDoc and pObserver must outlive the view.
  CHeadlessScaleView(CWevoDoc* pDoc, CRunObserver* pObserver);

  void SetScaleAddress(int nAddress) override;
  void SetOnline(bool bOnline) override;
  // Status and limits hints for this view's address go to the observer.
  void OnUpdate(int nHint, const void* pObject) override;
  // A headless view has no frame to show, hide or title.
  void ShowFrame(bool /*bShow*/) override {}
  void UpdateFrameTitle() override {}
  QPoint GetFramePosition() const override { return m_ptFrame; }
  void MoveFrame(const QPoint& ptTopLeft) override { m_ptFrame = ptTopLeft; }

private:
  void Poll();

  CWevoDoc* m_pDoc;
  CRunObserver* m_pObserver;
  int m_nAddress = 0;
  QTimer m_timer;
  QPoint m_ptFrame;
};
