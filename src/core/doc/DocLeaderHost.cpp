/*
 * Passes what a measurement asks of its host on to the document, adapting arguments where the two
 * sides differ: positions become a name list, pointers become references and a report becomes a
 * signal.
 */
#include "core/doc/DocLeaderHost.h"

#include "core/doc/WevoDoc.h"
#include "core/output/OutputMap.h"
#include "core/weight/WeightValue.h"

#include <QFileInfo>

int CDocLeaderHost::GetFirstAddress() const
{
  return m_pDoc->GetFirstAddress();
}

int CDocLeaderHost::GetLastAddress() const
{
  return m_pDoc->GetLastAddress();
}

QString CDocLeaderHost::GetScaleName(int nAddress) const
{
  return m_pDoc->GetScaleName(nAddress);
}

int CDocLeaderHost::GetOutputNames(QStringList& list) const
{
  list.clear();
  // The loop has no step of its own: GetNextOutputName moves nPosition on, and a negative position
  // ends it.
  for (qsizetype nPosition = m_pDoc->GetFirstOutputPosition(); nPosition >= 0;)
    list << m_pDoc->GetNextOutputName(nPosition);
  return 0;
}

int CDocLeaderHost::WriteOutput(const QString& strOutputName, const char* pData, quint32 nLength)
{
  return m_pDoc->WriteOutput(strOutputName, pData, nLength);
}

void CDocLeaderHost::SetModified()
{
  m_pDoc->SetModifiedFlag(true);
}

int CDocLeaderHost::SendLimits(int nAddress, const CWeightValue* pOver, const CWeightValue* pUnder,
                               const CWeightValue* pTare)
{
  // All three weights are needed; if one is null, nothing is sent and the result is 0.
  if (!pOver || !pUnder || !pTare)
    return 0;
  return m_pDoc->SendLimits(nAddress, *pOver, *pUnder, *pTare);
}

QString CDocLeaderHost::GetSetupName() const
{
  const QString strPath = m_pDoc->GetPathName();
  // Cuts the folder and the last suffix: "/data/line.2.abc" gives "line.2".
  return strPath.isEmpty() ? QString() : QFileInfo(strPath).completeBaseName();
}

void CDocLeaderHost::Report(int nKind, const QString& strSource, qsizetype nRecords, const QString& strText)
{
  emit m_pDoc->OutputReport(nKind, strSource, nRecords, strText);
}
