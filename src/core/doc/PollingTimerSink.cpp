/*
 * Passes line completions posted to this object, and the ticks of its timer, on to the document.
 */
#include "core/doc/PollingTimerSink.h"

#include "core/doc/WevoDoc.h"
#include "core/line/LineCompletionEvent.h"

#include <QCoreApplication>
#include <QTimerEvent>

CPollingTimerSink::CPollingTimerSink(CWevoDoc* pDoc) : m_pDoc(pDoc)
{
  setObjectName(QStringLiteral("Polling Timer Notification Sink"));
}

void CPollingTimerSink::StartTimer(int nTimerId, int nPeriodMs)
{
  m_nTimerId = nTimerId;
  m_timer.start(nPeriodMs, this);
}

void CPollingTimerSink::KillTimer()
{
  m_timer.stop();
}

void CPollingTimerSink::DrainNotifications()
{
  // Handles the posted completions inside this call, so the document has dealt with them on
  // return; other posted event types stay queued.
  QCoreApplication::sendPostedEvents(this, CLineCompletionEvent::EventType());
}

bool CPollingTimerSink::event(QEvent* pEvent)
{
  if (pEvent->type() != CLineCompletionEvent::EventType())
    return QObject::event(pEvent);
  auto* pCompletion = static_cast<CLineCompletionEvent*>(pEvent);
  const int nId = pCompletion->GetNotifyId();
  // The request leaves the event here and belongs to the document from now on.
  m_pDoc->OnLineNotification(nId, pCompletion->TakeRequest());
  return true;
}

void CPollingTimerSink::timerEvent(QTimerEvent* pEvent)
{
  // m_nTimerId is the document's number for the timer; the id compared here is the one Qt
  // assigned.
  if (pEvent->timerId() == m_timer.timerId())
    m_pDoc->OnTimer(m_nTimerId);
  else
    QObject::timerEvent(pEvent);
}
