#include "core/output/FileOutput.h"

#include "core/CoreStrings.h"
#include "core/doc/Archive.h"
#include "core/output/OutputDialogs.h"
#include "core/output/WindowsFileName.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// An open file descriptor, closed when it goes out of scope unless Close() reported first.
class CFileHandle
{
public:
  explicit CFileHandle(int nFd) : m_nFd(nFd) {}
  CFileHandle(CFileHandle&& other) noexcept : m_nFd(std::exchange(other.m_nFd, -1)) {}
  CFileHandle(const CFileHandle&) = delete;
  CFileHandle& operator=(const CFileHandle&) = delete;
  ~CFileHandle()
  {
    if (m_nFd >= 0)
      ::close(m_nFd);
  }

  int Get() const { return m_nFd; }
  bool IsValid() const { return m_nFd >= 0; }
  // A failing close can mean data that never reached the file, so it counts.
  bool Close() { return ::close(std::exchange(m_nFd, -1)) == 0; }

private:
  int m_nFd;
};

// Opens strPath for writing, created with the usual rights when missing. O_NONBLOCK keeps a FIFO
// without a reader from hanging the user interface; it is cleared again for the write itself.
// A Windows drive or share is never opened, so nothing lands in a file named like it.
CFileHandle OpenForWriting(const QString& strPath, int nExtraFlags)
{
  if (CWindowsFileName::IsUnreachable(strPath))
    return CFileHandle(-1);
  const QByteArray path = QFile::encodeName(CWindowsFileName::ToLocal(strPath));
  CFileHandle file(
      ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | nExtraFlags, 0666));
  if (file.IsValid()) {
    const int nFlags = ::fcntl(file.Get(), F_GETFL);
    if (nFlags < 0 || ::fcntl(file.Get(), F_SETFL, nFlags & ~O_NONBLOCK) != 0)
      return CFileHandle(-1);
  }
  return file;
}

// Another writer of this machine holding the lock is treated like a file in use: the attempt
// fails, instead of the user interface waiting for the lock without end.
bool LockExclusive(const CFileHandle& file)
{
  return ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0;
}

} // namespace

int CFileOutput::Configure()
{
  return COutputDialogs::Run(*this);
}

int CFileOutput::Open()
{
  return CWindowsFileName::IsUnreachable(m_strFileName) ? -1 : 0;
}

int CFileOutput::Close()
{
  return 0;
}

int CFileOutput::Write(const char* pData, quint32 nLength)
{
  // No later attempt could reach a Windows drive either.
  if (CWindowsFileName::IsUnreachable(m_strFileName)) {
    Fail(CoreString(IDS_FILE_OUTPUT_WINDOWS_NAME));
    return -1;
  }
  for (int nAttempt = 0; nAttempt < FILE_OUTPUT_ATTEMPTS; ++nAttempt) {
    if (AppendOnce(pData, nLength))
      return 0;
    WaitBeforeRetry();
  }
  return -1;
}

bool CFileOutput::Fail(const QString& strReason)
{
  m_strWriteError = CoreString(IDS_PORT_ERROR_DETAIL).arg(m_strFileName, strReason);
  return false;
}

bool CFileOutput::AppendOnce(const char* pData, quint32 nLength)
{
  CFileHandle file = OpenForWriting(m_strFileName, O_APPEND);
  if (!file.IsValid())
    return Fail(qt_error_string(errno));
  if (!LockExclusive(file))
    return Fail(CoreString(IDS_PORT_ERROR_HELD));
  struct stat info = {};
  if (::fstat(file.Get(), &info) != 0)
    return Fail(qt_error_string(errno));
  // One write normally takes the whole block; the loop only covers a signal or a short write.
  quint32 nDone = 0;
  while (nDone < nLength) {
    const ssize_t nWritten = ::write(file.Get(), pData + nDone, nLength - nDone);
    if (nWritten < 0 && errno == EINTR)
      continue;
    if (nWritten <= 0) {
      Fail(qt_error_string(nWritten == 0 ? ENOSPC : errno));
      // The next attempt writes the whole block again, so the piece of it that got in (the disk
      // or a size limit ran full) is taken back, and the log never holds a broken record.
      if (nDone > 0 && S_ISREG(info.st_mode)) {
        [[maybe_unused]] const int nCut = ::ftruncate(file.Get(), info.st_size);
      }
      return false;
    }
    nDone += static_cast<quint32>(nWritten);
  }
  return file.Close() || Fail(qt_error_string(errno));
}

void CFileOutput::WaitBeforeRetry()
{
  std::this_thread::sleep_for(std::chrono::milliseconds(FILE_OUTPUT_RETRY_MS));
}

QString CFileOutput::GetTarget() const
{
  return m_strFileName;
}

void CFileOutput::Serialize(CArchive& ar)
{
  COutput::Serialize(ar);
  if (ar.IsStoring())
    ar << m_strFileName;
  else
    ar >> m_strFileName;
}

bool CFileOutput::EnsureFile(const QString& strPath)
{
  CFileHandle file = OpenForWriting(strPath, O_APPEND);
  return file.IsValid() && file.Close();
}

bool CFileOutput::ClearFile(const QString& strPath)
{
  // Truncated only once locked, so a write in progress elsewhere is never cut in half.
  CFileHandle file = OpenForWriting(strPath, 0);
  if (!file.IsValid() || !LockExclusive(file) || ::ftruncate(file.Get(), 0) != 0)
    return false;
  return file.Close();
}
