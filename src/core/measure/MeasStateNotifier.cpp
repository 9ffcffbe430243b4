/*
 * Turns one applied exchange into listener calls. OnRequestApplied updates the address's last-good
 * time, passes on a decoded status or limits part, and then reports a changed communication-error
 * flag, walking the measurement map again for each report. The caller must save the old flag
 * before applying the request, because the record is read here in its new state.
 */
#include "core/measure/MeasStateNotifier.h"

#include "core/doc/Scale.h"
#include "core/line/LineRequest.h"
#include "core/measure/MeasStateListener.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"

#include <functional>

namespace {

void ForEachListener(const CMeasurementMap& measurements,
                     const std::function<void(CMeasStateListener&)>& fnCall)
{
  // GetNext moves nPosition on by itself and sets it to -1 after the last entry, so the loop has
  // no step of its own.
  for (qsizetype nPosition = measurements.GetStartPosition(); nPosition >= 0;) {
    if (auto* pListener = dynamic_cast<CMeasStateListener*>(measurements.GetNext(nPosition)))
      fnCall(*pListener);
  }
}

} // namespace

void CMeasStateNotifier::OnRequestApplied(const CLineRequest& request, qint32 bCommErrorBefore)
{
  const CScale* pScale = request.m_pScale;
  const int nAddress = request.m_nAddress;
  const int nIndex = nAddress - SCALE_FIRST_ADDRESS;
  if (!pScale || nIndex < 0 || nIndex >= SCALE_TABLE_COUNT)
    return;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // Stored before any listener runs, so a flag change reported below for this same request carries
  // the new time.
  if (request.GetCommErrorUpdate() == 0)
    m_lastGood[nIndex] = now;
  // A part the decoder filled was published to the record, even with a field it refused.
  const bool bDecoded = request.HasDecodedPart();
  if (bDecoded && request.m_nType == LINE_REQ_STATUS)
    ForEachListener(m_measurements,
                    [&](CMeasStateListener& listener) { listener.OnScaleStatus(nAddress, *pScale, now); });
  else if (bDecoded && request.m_nType == LINE_REQ_LIMITS)
    ForEachListener(m_measurements,
                    [&](CMeasStateListener& listener) { listener.OnScaleLimits(nAddress, *pScale, now); });
  // Both flags are reduced to zero or non-zero first, so a change from 1 to 2 is no change.
  if ((pScale->m_bCommError != 0) != (bCommErrorBefore != 0)) {
    const bool bError = pScale->m_bCommError != 0;
    const QDateTime lastGood = m_lastGood[nIndex];
    ForEachListener(m_measurements, [&](CMeasStateListener& listener) {
      listener.OnScaleCommError(nAddress, bError, lastGood);
    });
  }
}

QDateTime CMeasStateNotifier::GetLastGoodReply(int nAddress) const
{
  const int nIndex = nAddress - SCALE_FIRST_ADDRESS;
  if (nIndex < 0 || nIndex >= SCALE_TABLE_COUNT)
    return QDateTime();
  return m_lastGood[nIndex];
}
