/*
 * Polls one indicator from a timer and narrows the document's hints down to those for its own
 * address, which go to the observer.
 */
#include "cli/headless/HeadlessScaleView.h"

#include "cli/run/RunObserver.h"
#include "core/doc/WevoDoc.h"
#include "core/line/LineRequest.h"

CHeadlessScaleView::CHeadlessScaleView(CWevoDoc* pDoc, CRunObserver* pObserver)
    : m_pDoc(pDoc), m_pObserver(pObserver)
{
  connect(&m_timer, &QTimer::timeout, this, &CHeadlessScaleView::Poll);
}

void CHeadlessScaleView::SetScaleAddress(int nAddress)
{
  m_nAddress = nAddress;
  Poll();
  // The new address is polled once right away, but repeated polling waits for SetOnline(true),
  // which reads that record's period.
  SetOnline(false);
}

void CHeadlessScaleView::SetOnline(bool bOnline)
{
  const CScale* pScale = m_pDoc->GetScale(m_nAddress);
  if (!bOnline || !pScale) {
    m_timer.stop();
    return;
  }
  m_timer.start(pScale->GetPollPeriodMs());
}

void CHeadlessScaleView::OnUpdate(int nHint, const void* pObject)
{
  if (nHint != DOC_HINT_STATUS && nHint != DOC_HINT_LIMITS)
    return;
  // The cast relies on the hint test above: only status and limits hints are taken to carry a
  // CLineRequest.
  const auto* pRequest = static_cast<const CLineRequest*>(pObject);
  const CScale* pScale = m_pDoc->GetScale(m_nAddress);
  if (!pRequest || !pScale || pRequest->m_nAddress != m_nAddress)
    return;
  if (nHint == DOC_HINT_STATUS)
    m_pObserver->OnStatus(m_nAddress, *pScale);
  else
    m_pObserver->OnLimits(m_nAddress, *pScale);
}

void CHeadlessScaleView::Poll()
{
  m_pDoc->PollScale(m_nAddress);
}
