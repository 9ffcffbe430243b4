#pragma once

// The receiver of a line's completion events in tests: keeps every finished request in order and,
// like the document, applies it to its record on arrival; keeps the line's notices too.
// Header-only, used by tests alone.

#include "core/line/LineCompletionEvent.h"
#include "core/line/LineNoticeEvent.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <algorithm>
#include <memory>
#include <vector>

class CCompletionRecorder : public QObject
{
public:
  struct CArrival
  {
    std::unique_ptr<CLineRequest> pRequest;
    int nNotifyId = 0;
    QString strDisplayBefore; // the record's display text before the request was applied
  };

  int Count() const { return static_cast<int>(m_arrivals.size()); }
  // Arrivals of the requests that were queued, without the late replies the line handed on.
  int CountAnswers() const
  {
    return static_cast<int>(
        std::count_if(m_arrivals.cbegin(), m_arrivals.cend(),
                      [](const CArrival& arrival) { return !arrival.pRequest->m_bLate; }));
  }
  const CLineRequest& Request(int nIndex) const { return *m_arrivals.at(size_t(nIndex)).pRequest; }
  const CArrival& Arrival(int nIndex) const { return m_arrivals.at(size_t(nIndex)); }
  // The kinds of the notices that came (LineNoticeKind), and their texts, in order.
  QList<int> NoticeKinds() const { return m_noticeKinds; }
  QStringList NoticeTexts() const { return m_noticeTexts; }

protected:
  bool event(QEvent* pEvent) override
  {
    if (pEvent->type() == CLineNoticeEvent::EventType()) {
      m_noticeKinds << static_cast<CLineNoticeEvent*>(pEvent)->GetKind();
      m_noticeTexts << static_cast<CLineNoticeEvent*>(pEvent)->GetText();
      return true;
    }
    if (pEvent->type() != CLineCompletionEvent::EventType())
      return QObject::event(pEvent);
    auto* pCompletion = static_cast<CLineCompletionEvent*>(pEvent);
    CArrival arrival;
    arrival.nNotifyId = pCompletion->GetNotifyId();
    arrival.pRequest = pCompletion->TakeRequest();
    if (arrival.pRequest->m_pScale)
      arrival.strDisplayBefore = arrival.pRequest->m_pScale->m_strDisplay;
    arrival.pRequest->ApplyToScale();
    m_arrivals.push_back(std::move(arrival));
    return true;
  }

private:
  std::vector<CArrival> m_arrivals;
  QList<int> m_noticeKinds;
  QStringList m_noticeTexts;
};
