/*
 * Decodes each delivered block and inserts its record through a connection that Write opens when
 * there is none, not Open.
 */
#include "leaders/records/RecordsTarget.h"

#include "core/records/WeighingRecord.h"

int CRecordsTarget::Open()
{
  m_pDatabase.reset();
  return 0;
}

int CRecordsTarget::Write(const char* pData, quint32 nLength)
{
  CWeighingRecord record;
  if (!record.FromBlock(QByteArray(pData, static_cast<qsizetype>(nLength))))
    return 0;
  QString strError;
  if (!m_pDatabase) {
    m_pDatabase = std::make_unique<CRecordDatabase>();
    if (!m_pDatabase->Open(m_strDatabase, strError))
      m_pDatabase.reset();
  }
  const bool bStored = m_pDatabase && m_pDatabase->Insert(record, strError);
  if (!bStored)
    m_pDatabase.reset();
  // Locked only after the database work, so that GetLastError on another thread does not wait for
  // a slow connection or insert.
  std::lock_guard lock(m_mutex);
  m_strLastError = bStored ? QString() : strError;
  return bStored ? 0 : -1;
}

QString CRecordsTarget::GetLastError() const
{
  std::lock_guard lock(m_mutex);
  return m_strLastError;
}
