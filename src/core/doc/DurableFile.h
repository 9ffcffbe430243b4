#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Replaces a file as a whole or not at all: the bytes go into a temporary file beside the
// target, which takes the target's place only after every write, the flush to the disk and the
// close have worked; the folder is synced after the rename so that the new name survives a crash.
// On any failure the target is left byte for byte as it was and the temporary file is removed.
class CDurableFile : public QIODevice
{
  Q_OBJECT
public:
  explicit CDurableFile(QString strPath, QObject* pParent = nullptr);
  // Removes the temporary file unless Commit() put it in place.
  ~CDurableFile() override;

  // Creates the temporary file, with the target's permissions when it exists. False, with the
  // reason in Reason(), when the target exists and is not a regular file (a FIFO, a device or a
  // folder is never replaced) or the folder takes no new file.
  bool Open();
  // Writes out what is buffered, syncs it to the disk, closes it, renames it over the target
  // and syncs the folder. False, with the system's reason in Reason(), when any step failed.
  bool Commit();
  // Drops the temporary file; the target stays as it was.
  void Cancel();
  // The system's reason for the first failure ("No space left on device"), or empty.
  QString Reason() const { return m_strReason; }
  const QString& GetPath() const { return m_strPath; }

  bool isSequential() const override { return true; }

protected:
  // The one place bytes reach the temporary file: the write(2) call, kept apart so that a test
  // can make it fail like a full disk. Returns what write(2) returns and leaves errno set.
  virtual qint64 WriteToFile(int nFd, const char* pData, qint64 nBytes);

  qint64 readData(char* pData, qint64 nMaxSize) override;
  qint64 writeData(const char* pData, qint64 nSize) override;

private:
  bool Flush();
  bool Fail(int nErrno);
  void RemoveTemporary();

  QString m_strPath;
  // The file really replaced: the target with symbolic links resolved.
  QByteArray m_strTarget;
  QByteArray m_strTemporary;
  QByteArray m_buffer;
  QString m_strReason;
  int m_nFd = -1;
};
