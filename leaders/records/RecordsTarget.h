#pragma once

#include "core/output/DeliveryTarget.h"
#include "records/RecordDatabase.h"

#include <QString>
#include <memory>
#include <mutex>

// The database as a delivery's target: each block is one record, stored on the delivery's own
// thread, which also owns the connection. A database that fails is connected anew for the next try.
class CRecordsTarget : public CDeliveryTarget
{
public:
  explicit CRecordsTarget(const QString& strDatabase) : m_strDatabase(strDatabase) {}

  // Drops the connection, so that the next write connects again.
  int Open() override;
  // Stores the record of the block: 0 when it is in the database (or the block is no record at all,
  // which no retry could store), -1 when the database did not take it.
  int Write(const char* pData, quint32 nLength) override;
  // Why the last write failed; "" after a success. Any thread.
  QString GetLastError() const;

private:
  const QString m_strDatabase;
  std::unique_ptr<CRecordDatabase> m_pDatabase;
  mutable std::mutex m_mutex;
  QString m_strLastError;
};
