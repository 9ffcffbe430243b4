/*
 * Does a display window's work without a screen: a timer makes the document poll one scale, and
 * the document's updates about that scale are passed to the observer. The address has to be set
 * before the view goes on-line, because the polling period comes from that scale's record.
 */
#include "HeadlessScaleView.h"

#include "RunObserver.h"
#include "doc/WevoDoc.h"
#include "line/LineRequest.h"

#include <algorithm>
#include <limits>

namespace {

// The shortest period the window system's timers would give a display form.
constexpr quint32 VIEW_MIN_PERIOD_MS = 10;

} // namespace

CHeadlessScaleView::CHeadlessScaleView(CWevoDoc* pDoc, CRunObserver* pObserver)
    : m_pDoc(pDoc), m_pObserver(pObserver)
{
  connect(&m_timer, &QTimer::timeout, this, &CHeadlessScaleView::Poll);
}

// The new address is polled once right away, then the timer is stopped; regular polling starts
// with the next SetOnline(true).
void CHeadlessScaleView::SetScaleAddress(int nAddress)
{
  m_nAddress = nAddress;
  Poll();
  SetOnline(false);
}

void CHeadlessScaleView::SetOnline(bool bOnline)
{
  const CScale* pScale = m_pDoc->GetScale(m_nAddress);
  if (!bOnline || !pScale) {
    m_timer.stop();
    return;
  }
  // Stored refresh rates are not checked on loading; a zero would otherwise spin the loop.
  const quint32 nPeriod = std::clamp<quint32>(pScale->m_nRefreshMs, VIEW_MIN_PERIOD_MS,
                                              static_cast<quint32>(std::numeric_limits<int>::max()));
  // The upper bound above makes this cast lossless. A stored rate of 0 polls every 10 ms, one of
  // 500 every 500 ms.
  m_timer.start(static_cast<int>(nPeriod));
}

void CHeadlessScaleView::OnUpdate(int nHint, const void* pObject)
{
  if (nHint != DOC_HINT_STATUS && nHint != DOC_HINT_LIMITS)
    return;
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
