/*
 * Hands the line's posted events and the ticks of the listening timer to the document by calling
 * OnLineNotice, OnLineNotification and OnTimer. StartTimer arms the one timer, and
 * DrainNotifications pushes waiting events through event() without waiting for the event loop.
 */
#include "core/doc/PollingTimerSink.h"

#include "core/doc/WevoDoc.h"
#include "core/line/LineCompletionEvent.h"
#include "core/line/LineNoticeEvent.h"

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
  // Every type at once, so that completions and notices keep the order they were posted in.
  QCoreApplication::sendPostedEvents(this);
}

bool CPollingTimerSink::event(QEvent* pEvent)
{
  if (pEvent->type() == CLineNoticeEvent::EventType()) {
    const auto* pNotice = static_cast<CLineNoticeEvent*>(pEvent);
    m_pDoc->OnLineNotice(pNotice->GetKind(), pNotice->GetText());
    return true;
  }
  if (pEvent->type() != CLineCompletionEvent::EventType())
    return QObject::event(pEvent);
  auto* pCompletion = static_cast<CLineCompletionEvent*>(pEvent);
  const int nId = pCompletion->GetNotifyId();
  // The document becomes the request's owner here; the id was read beforehand, so it does not
  // depend on what TakeRequest leaves in the event.
  m_pDoc->OnLineNotification(nId, pCompletion->TakeRequest());
  return true;
}

void CPollingTimerSink::timerEvent(QTimerEvent* pEvent)
{
  // Two ids are in play: Qt's own, compared here, and m_nTimerId, the number the document chose.
  if (pEvent->timerId() == m_timer.timerId())
    m_pDoc->OnTimer(m_nTimerId);
  else
    QObject::timerEvent(pEvent);
}
