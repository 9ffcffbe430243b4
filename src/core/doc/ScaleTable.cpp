/*
 * Keeps the scale records in one vector and finds a record by its distance from the first address.
 */
#include "core/doc/ScaleTable.h"

#include "core/doc/Archive.h"

#include <utility>

CScaleTable::CScaleTable(int nCount, int nFirstAddress)
    : m_bModified(0), m_scales(static_cast<std::size_t>(qMax(nCount, 0))), m_nCount(qMax(nCount, 0)),
      m_nFirstAddress(nFirstAddress)
{
}

CScaleTable::~CScaleTable() = default;

CScale* CScaleTable::GetScale(int nAddress)
{
  return const_cast<CScale*>(std::as_const(*this).GetScale(nAddress));
}

const CScale* CScaleTable::GetScale(int nAddress) const
{
  // Subtracted in 64 bits, so an extreme address cannot overflow; with first address 1 and 99
  // records, address 99 gives index 98 and address 100 gives nullptr.
  const qint64 nIndex = static_cast<qint64>(nAddress) - m_nFirstAddress;
  if (nIndex < 0 || nIndex >= m_nCount)
    return nullptr;
  return &m_scales[static_cast<std::size_t>(nIndex)];
}

void CScaleTable::SerializeAll(CArchive& ar)
{
  for (CScale& scale : m_scales)
    scale.Serialize(ar);
  m_bModified = 0;
}

QList<int> CScaleTable::GetDetected(int nFound) const
{
  QList<int> found;
  // The walk ends at nFound marks: with marks at 2, 5 and 9 and nFound 2, the result is 2 and 5.
  for (int nIndex = 0; nIndex < m_nCount && found.size() < nFound; ++nIndex) {
    if (m_scales[static_cast<std::size_t>(nIndex)].m_nFlags & SCALE_DETECTED)
      found << m_nFirstAddress + nIndex;
  }
  return found;
}
