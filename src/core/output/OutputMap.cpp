#include "core/output/OutputMap.h"

#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/output/Output.h"
#include "core/output/OutputFactory.h"

#include <iterator>
#include <memory>
#include <utility>

COutputMap::~COutputMap()
{
  RemoveAll();
}

COutput* COutputMap::Find(const QString& strName) const
{
  return m_map.value(strName, nullptr);
}

bool COutputMap::Add(COutput* pOutput)
{
  const COutput* pHolder = m_map.value(pOutput->m_strName, nullptr);
  if (pHolder != pOutput && (pHolder || m_map.values().contains(pOutput)))
    return false;
  m_map.insert(pOutput->m_strName, pOutput);
  m_bModified = true;
  return true;
}

int COutputMap::Remove(const QString& strName)
{
  if (m_map.remove(strName) == 0)
    return -1;
  m_bModified = true;
  return 0;
}

qsizetype COutputMap::GetStartPosition() const
{
  return m_map.isEmpty() ? -1 : 0;
}

COutput* COutputMap::GetNext(qsizetype& nPosition, QString* pKey) const
{
  if (nPosition < 0 || nPosition >= m_map.size()) {
    nPosition = -1;
    return nullptr;
  }
  const auto it = std::next(m_map.cbegin(), nPosition);
  if (pKey)
    *pKey = it.key();
  nPosition = nPosition + 1 < m_map.size() ? nPosition + 1 : -1;
  return it.value();
}

void COutputMap::RemoveAll()
{
  // Taken out before destruction so that a destructor calling back finds a consistent map.
  const QMap<QString, COutput*> map = std::exchange(m_map, {});
  for (COutput* pOutput : map)
    delete pOutput;
}

void COutputMap::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << static_cast<quint32>(m_map.size());
    for (COutput* pOutput : std::as_const(m_map)) {
      ar << static_cast<quint16>(pOutput->GetType());
      pOutput->Serialize(ar);
    }
  } else {
    quint32 nCount = 0;
    ar >> nCount;
    // The count is not trusted: every entry reads its own bytes, so a huge count ends in endOfFile
    // instead of an allocation.
    for (quint32 i = 0; i < nCount; ++i) {
      quint16 nType = 0;
      ar >> nType;
      std::unique_ptr<COutput> pOutput = CreateOutput(nType);
      if (!pOutput)
        throw CArchiveException(CArchiveException::badSchema, ar.GetFilePath());
      pOutput->Serialize(ar);
      // A later entry of the same name replaces the earlier one, which nothing else holds yet.
      if (COutput* pEarlier = Find(pOutput->m_strName)) {
        Remove(pOutput->m_strName);
        delete pEarlier;
      }
      Add(pOutput.release());
    }
  }
  m_bModified = false;
}
