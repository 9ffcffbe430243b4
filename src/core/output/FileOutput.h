#pragma once

#include "core/output/Output.h"

// Attempts of one write, and the pause after each failed one: about three seconds in all.
constexpr int FILE_OUTPUT_ATTEMPTS = 10;
constexpr int FILE_OUTPUT_RETRY_MS = 300;

// Appends every block to one file. No file is held open between writes, so the user can read or
// empty the log while logging goes on.
class CFileOutput : public COutput
{
public:
  CFileOutput() = default;

  // The registered settings dialog on the fields; 0.
  int Configure() override;
  // Nothing to prepare: 0, or -1 for a name only Windows can reach (a drive letter or a share).
  int Open() override;
  // 0.
  int Close() override;
  // Appends the bytes to m_strFileName, creating it when missing and never truncating it; 0 bytes
  // still create the file. A failed attempt (no such directory, no rights, the file locked by
  // another writer, the disk full) is tried again after FILE_OUTPUT_RETRY_MS, FILE_OUTPUT_ATTEMPTS
  // times in all; then -1. A block that got in only in part is cut off again before the next
  // attempt. Blocks the caller for the whole time. A name only Windows can reach fails at once.
  int Write(const char* pData, quint32 nLength) override;
  // m_strFileName.
  QString GetTarget() const override;
  OutputType GetType() const override { return OUTPUT_TYPE_FILE; }
  // The name, then the file name.
  void Serialize(CArchive& ar) override;
  // The file name and the system's reason of the last failed attempt.
  QString GetWriteError() const override { return m_strWriteError; }

  // Opens strPath as a write does (created when missing, never truncated) and closes it again;
  // false when it cannot be opened. The settings dialog checks a new file name with it.
  static bool EnsureFile(const QString& strPath);
  // "Clear file": empties strPath, creating it when missing; false when it cannot be opened or
  // another writer holds it at this moment.
  static bool ClearFile(const QString& strPath);

  // Path of the log file, absolute or relative to the current directory, kept as stored; a
  // backslash is a directory separator.
  QString m_strFileName;

protected:
  // The pause between two attempts of a write.
  virtual void WaitBeforeRetry();

private:
  // One attempt: open, lock, append everything, close; false on any file error, kept in
  // m_strWriteError.
  bool AppendOnce(const char* pData, quint32 nLength);
  bool Fail(const QString& strReason);

  QString m_strWriteError;
};
