/*
 * Keeps a bounded queue of numbered entries: Add numbers, stores and announces each one, and
 * GetSince uses the gapless numbering to find a reader's place without searching.
 */
#include "core/health/EventLog.h"

CEventLog::CEventLog(QObject* pParent) : QObject(pParent) {}

qint64 CEventLog::Add(int nKind, int nAddress, const QString& strText, const QDateTime& time)
{
  CEventEntry entry;
  entry.m_nSeq = ++m_nLastSeq;
  entry.m_time = time;
  entry.m_nKind = nKind;
  entry.m_nAddress = nAddress;
  entry.m_strText = strText;
  if (GetCount() >= EVENTLOG_LIMIT)
    m_entries.pop_front();
  m_entries.push_back(entry);
  emit Added(m_entries.back());
  // Read from the local entry, so the result stays right even if a slot on Added adds more.
  return entry.m_nSeq;
}

qint64 CEventLog::Add(int nKind, int nAddress, const QString& strText)
{
  return Add(nKind, nAddress, strText, QDateTime::currentDateTime());
}

QList<CEventEntry> CEventLog::GetSince(qint64 nSeq) const
{
  QList<CEventEntry> since;
  if (m_entries.empty() || nSeq >= m_nLastSeq)
    return since;
  // Numbers run without gaps, so the first wanted entry's index follows from the oldest one's.
  const qint64 nFirst = m_entries.front().m_nSeq;
  // With 5 to 10 held, nSeq 7 gives 7 - 5 + 1 = 3, the index of number 8; nSeq 3 gives 0,
  // everything held.
  const qint64 nStart = nSeq < nFirst ? 0 : nSeq - nFirst + 1;
  for (auto it = m_entries.begin() + static_cast<std::ptrdiff_t>(nStart); it != m_entries.end(); ++it)
    since.append(*it);
  return since;
}
