/*
 * Files measurements by name, owns them, and stores them as a 32-bit count followed by each one's
 * leader number and own data. Loading has the registry make an object from the number, lets it
 * read itself, and files it under the name it has read. It adds to the entries already present, so
 * a caller that wants only the file's content empties the map first.
 */
#include "core/measure/MeasurementMap.h"

#include "core/CoreStrings.h"
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/doc/Prompt.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"

#include <iterator>
#include <memory>
#include <utility>

CMeasurementMap::~CMeasurementMap()
{
  RemoveAll();
}

CMeasurement* CMeasurementMap::Find(const QString& strName) const
{
  return m_map.value(strName, nullptr);
}

bool CMeasurementMap::Add(CMeasurement* pMeasurement)
{
  const CMeasurement* pHolder = m_map.value(pMeasurement->m_strName, nullptr);
  // Adding an object again under its present key is allowed. The search through the values catches
  // one whose m_strName was changed while it is still filed under the old name; two entries for
  // one object would delete it twice. To rename, Remove under the old name, change it, then Add.
  if (pHolder != pMeasurement && (pHolder || m_map.values().contains(pMeasurement)))
    return false;
  m_map.insert(pMeasurement->m_strName, pMeasurement);
  m_bModified = true;
  return true;
}

int CMeasurementMap::Remove(const QString& strName)
{
  return m_map.remove(strName) > 0 ? 0 : -1;
}

qsizetype CMeasurementMap::GetStartPosition() const
{
  return m_map.isEmpty() ? -1 : 0;
}

CMeasurement* CMeasurementMap::GetNext(qsizetype& nPosition) const
{
  if (nPosition < 0 || nPosition >= m_map.size()) {
    nPosition = -1;
    return nullptr;
  }
  // The position is an index in key order, so changing the map during an iteration shifts it: with
  // A, B, C and the next position 1, removing A makes C come next and skips B.
  CMeasurement* pMeasurement = *std::next(m_map.cbegin(), nPosition);
  nPosition = nPosition + 1 < m_map.size() ? nPosition + 1 : -1;
  return pMeasurement;
}

void CMeasurementMap::RemoveAll()
{
  // Taken out before destruction so that a destructor calling back finds a consistent map.
  const QMap<QString, CMeasurement*> map = std::exchange(m_map, {});
  for (CMeasurement* pMeasurement : map)
    delete pMeasurement;
  m_bModified = false;
}

void CMeasurementMap::Serialize(CArchive& ar, const CMeasLeaderRegistry& registry, CPrompt* pPrompt,
                                const QString& strPath)
{
  if (ar.IsStoring()) {
    ar << static_cast<quint32>(m_map.size());
    for (CMeasurement* pMeasurement : std::as_const(m_map)) {
      ar << pMeasurement->GetLeaderId();
      pMeasurement->Serialize(ar);
    }
  } else {
    quint32 nCount = 0;
    ar >> nCount;
    // The count is not trusted: each entry must read its own bytes, so a huge count ends in
    // endOfFile instead of an allocation.
    for (quint32 i = 0; i < nCount; ++i) {
      quint16 nLeaderId = 0;
      ar >> nLeaderId;
      // Holds the object until Add takes it, so it is destroyed if its Serialize throws. Entries
      // filed before that remain in the map.
      std::unique_ptr<CMeasurement> pMeasurement(registry.CreateInstance(nLeaderId));
      if (!pMeasurement) {
        if (pPrompt)
          pPrompt->MessageBox(
              CoreString(IDS_LEADER_UNKNOWN).replace(QLatin1String("%i"), QString::number(nLeaderId)),
              PROMPT_ICON_STOP, PROMPT_BUTTONS_OK);
        throw CArchiveException(CArchiveException::badClass, strPath);
      }
      pMeasurement->Serialize(ar);
      // A later entry of the same name replaces the earlier one, which nothing else holds yet.
      if (CMeasurement* pEarlier = Find(pMeasurement->m_strName)) {
        Remove(pMeasurement->m_strName);
        delete pEarlier;
      }
      Add(pMeasurement.release());
    }
  }
  // Add has set the flag for each loaded entry, so it is cleared last.
  m_bModified = false;
}
