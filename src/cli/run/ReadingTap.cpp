/*
 * Hands each record on to the observer and stores nothing. The observer is borrowed, so it must
 * outlive the tap.
 */
#include "cli/run/ReadingTap.h"

#include "cli/run/RunObserver.h"
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/weight/WeightValue.h"

CReadingTap::CReadingTap(CMeasLeaderHost* pHost, CRunObserver* pObserver)
    : CMeasurement(pHost), m_pObserver(pObserver)
{
}

int CReadingTap::OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                           CWeightValue tare, CReadingExtra* /*pExtra*/)
{
  // The observer takes tare before net, the reverse of this method's own order.
  m_pObserver->OnReading(nAddress, strScaleName, gross, tare, net);
  return 0;
}

void CReadingTap::Serialize(CArchive& ar)
{
  throw CArchiveException(CArchiveException::badClass, ar.GetFilePath());
}
