#pragma once

#include <QByteArray>
#include <QString>
#include <deque>

// Most blocks one output keeps while it cannot take them; the oldest are kept, newer ones dropped.
constexpr qsizetype OUTPUT_SPOOL_MAX_BLOCKS = 10000;

// Results of COutputSpool::Push.
enum SpoolPush { SPOOL_KEPT_ON_DISK, SPOOL_KEPT_IN_MEMORY, SPOOL_FULL };

// The blocks an output has not taken yet, in order, mirrored in a spool file so that they survive
// the program. The file holds a header with the number of blocks already delivered, then each
// block as a 32-bit length and its bytes; a block cut short by a crash is dropped on loading.
// Not thread-safe: its owner serialises every call.
class COutputSpool
{
public:
  COutputSpool() = default;
  COutputSpool(const COutputSpool&) = delete;
  COutputSpool& operator=(const COutputSpool&) = delete;
  ~COutputSpool();

  // Opens (or creates) the spool file at strPath, locks it and takes the blocks an earlier run left
  // in it as the first ones; the file is removed again when the spool ends empty. False when the file cannot
  // be had (no rights, another program holds it): the blocks are then kept in memory only.
  bool Open(const QString& strPath);
  // Why the last block or the file itself could not be kept on disk, with the place
  // ("/var/lib/wevo/.local/state/wevo/spool: Read-only file system"); empty while all went well.
  QString GetError() const { return m_strError; }
  // Appends a block at the end: kept on disk, kept in memory only (the file cannot be written),
  // or dropped because OUTPUT_SPOOL_MAX_BLOCKS are kept already.
  SpoolPush Push(const QByteArray& block);
  bool IsEmpty() const { return m_blocks.empty(); }
  qsizetype GetCount() const { return static_cast<qsizetype>(m_blocks.size()); }
  // Blocks that are not in the file, so would be lost when the program ends.
  qsizetype GetMemoryOnlyCount() const { return GetCount() - m_nOnDisk; }
  // The oldest block; only when not empty.
  const QByteArray& Front() const { return m_blocks.front(); }
  // The oldest block was delivered: it leaves the queue and the file.
  void PopFront();

private:
  bool AppendToFile(const QByteArray& block);
  void CatchUp();
  bool WriteDelivered();
  void Load();
  // Keeps strPlace and the reason of errno (or strReason when given) as GetError(); returns false.
  bool Fail(const QByteArray& strPlace, const QString& strReason = QString());

  int m_nFd = -1;
  QByteArray m_path;
  std::deque<QByteArray> m_blocks;
  // The first m_nOnDisk blocks are in the file after the m_nDelivered ones already written out.
  qsizetype m_nOnDisk = 0;
  quint64 m_nDelivered = 0;
  QString m_strError;
};
