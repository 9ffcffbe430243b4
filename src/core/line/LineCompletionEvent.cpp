/*
 * Wraps a request in a Qt event that owns it.
 */
#include "core/line/LineCompletionEvent.h"

CLineCompletionEvent::CLineCompletionEvent(std::unique_ptr<CLineRequest> pRequest)
    : QEvent(EventType()), m_pRequest(std::move(pRequest))
{
}

CLineCompletionEvent::~CLineCompletionEvent() = default;

QEvent::Type CLineCompletionEvent::EventType()
{
  // Registered once: a fresh number per call would leave receivers no type to match.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
