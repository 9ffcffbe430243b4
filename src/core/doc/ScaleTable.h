#pragma once

#include "core/doc/Scale.h"

#include <QList>
#include <QtGlobal>
#include <vector>

class CArchive;

constexpr int SCALE_TABLE_COUNT = 99;
constexpr int SCALE_FIRST_ADDRESS = 1;

// The fixed table of scale records, one per bus address, created and destroyed as a whole.
class CScaleTable
{
public:
  // nCount records for the addresses nFirstAddress .. nFirstAddress + nCount - 1, all free.
  explicit CScaleTable(int nCount = SCALE_TABLE_COUNT, int nFirstAddress = SCALE_FIRST_ADDRESS);
  CScaleTable(const CScaleTable&) = delete;
  CScaleTable& operator=(const CScaleTable&) = delete;
  virtual ~CScaleTable();

  // The record of nAddress; nullptr for an address outside the table.
  CScale* GetScale(int nAddress);
  const CScale* GetScale(int nAddress) const;

  // Stores or loads every record in ascending address order, configured or not, then clears the
  // modified flag. Throws CArchiveException as CArchive does; the flag is kept then.
  void SerializeAll(CArchive& ar);

  void SetModified(qint32 bModified) { m_bModified = bModified; }
  qint32 IsModified() const { return m_bModified; }

  // After an automatic detection that found nFound indicators, the addresses it found in ascending
  // order: the first nFound records marked SCALE_DETECTED. A scan asks in address order and leaves
  // the records after the one it stopped at as they were, so a mark kept from an earlier scan
  // never comes before the ones this scan set.
  QList<int> GetDetected(int nFound) const;

  int GetCount() const { return m_nCount; }
  int GetFirstAddress() const { return m_nFirstAddress; }

private:
  qint32 m_bModified;
  std::vector<CScale> m_scales;
  int m_nCount;
  int m_nFirstAddress;
};
