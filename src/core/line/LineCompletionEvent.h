#pragma once

#include "core/line/LineRequest.h"

#include <QEvent>
#include <memory>

// A finished request on its way from the line's worker to the receiver on the user-interface
// thread. The event owns the request until the receiver takes it; an event Qt discards undelivered
// (its receiver destroyed) destroys its request with it.
class CLineCompletionEvent : public QEvent
{
public:
  explicit CLineCompletionEvent(std::unique_ptr<CLineRequest> pRequest);
  ~CLineCompletionEvent() override;

  // The event type of every completion, registered with Qt once.
  static QEvent::Type EventType();

  // 1024 + the request's type; 0 once the request has been taken.
  int GetNotifyId() const { return m_pRequest ? m_pRequest->GetNotifyId() : 0; }
  const CLineRequest* GetRequest() const { return m_pRequest.get(); }
  // Hands the request to the receiver, which owns it from then on.
  std::unique_ptr<CLineRequest> TakeRequest() { return std::move(m_pRequest); }

private:
  std::unique_ptr<CLineRequest> m_pRequest;
};
