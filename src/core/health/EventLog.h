#pragma once

#include "core/health/EventEntry.h"

#include <QList>
#include <QObject>
#include <deque>

// Entries a log keeps at most; the oldest go first.
constexpr qsizetype EVENTLOG_LIMIT = 10000;

// A document's event log: what changed on its line, in the order it was seen. Entries are numbered
// from 1 without gaps, so a reader that remembers the last number it saw asks for what came since.
// Lives on the user-interface thread.
class CEventLog : public QObject
{
  Q_OBJECT

public:
  explicit CEventLog(QObject* pParent = nullptr);

  // Appends an entry stamped with time, dropping the oldest beyond EVENTLOG_LIMIT, then emits
  // Added. The entry's number.
  qint64 Add(int nKind, int nAddress, const QString& strText, const QDateTime& time);
  // The same, stamped now.
  qint64 Add(int nKind, int nAddress, const QString& strText);

  // Entries held, oldest first; GetAt(0) is the oldest, valid for 0 <= nIndex < GetCount().
  qsizetype GetCount() const { return static_cast<qsizetype>(m_entries.size()); }
  const CEventEntry& GetAt(qsizetype nIndex) const { return m_entries[static_cast<size_t>(nIndex)]; }
  // The number of the newest entry; 0 while the log is empty and nothing was ever added.
  qint64 GetLastSeq() const { return m_nLastSeq; }
  // The entries numbered above nSeq that are still held, oldest first; all when nSeq is 0, none
  // when nSeq >= GetLastSeq(). Entries dropped by the bound are simply missing.
  QList<CEventEntry> GetSince(qint64 nSeq) const;

signals:
  // An entry was added (after an old one was dropped, when the log was full).
  void Added(const CEventEntry& entry);

private:
  std::deque<CEventEntry> m_entries;
  qint64 m_nLastSeq = 0;
};
