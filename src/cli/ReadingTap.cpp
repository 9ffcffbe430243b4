/*
 * Takes part in a document as a measurement in order to pass each reading it is given on to the
 * run observer.
 */
#include "ReadingTap.h"

#include "RunObserver.h"
#include "doc/Archive.h"
#include "doc/ArchiveException.h"
#include "weight/WeightValue.h"

CReadingTap::CReadingTap(CMeasLeaderHost* pHost, CRunObserver* pObserver)
    : CMeasurement(pHost), m_pObserver(pObserver)
{
}

int CReadingTap::OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                           CWeightValue tare, CReadingExtra* /*pExtra*/)
{
  // The observer takes tare before net, the reverse of this method's parameters. All three weights
  // have the same type, so the compiler would not notice a swap.
  m_pObserver->OnReading(nAddress, strScaleName, gross, tare, net);
  return 0;
}

// A tap has no stored form, so saving it raises an archive error.
void CReadingTap::Serialize(CArchive& ar)
{
  throw CArchiveException(CArchiveException::badClass, ar.GetFilePath());
}
