#include "core/doc/DurableFile.h"

#include "core/CoreStrings.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Written out in pieces of this size, so that the archive's many small writes cost few calls.
constexpr qsizetype DURABLE_CHUNK = 64 * 1024;
// Attempts at a temporary name nobody else has taken.
constexpr int DURABLE_NAME_TRIES = 100;

QByteArray FolderOf(const QByteArray& strPath)
{
  const qsizetype nSlash = strPath.lastIndexOf('/');
  if (nSlash < 0)
    return QByteArrayLiteral(".");
  return nSlash == 0 ? QByteArrayLiteral("/") : strPath.left(nSlash);
}

} // namespace

CDurableFile::CDurableFile(QString strPath, QObject* pParent)
    : QIODevice(pParent), m_strPath(std::move(strPath))
{
}

CDurableFile::~CDurableFile()
{
  Cancel();
}

bool CDurableFile::Fail(int nErrno)
{
  if (m_strReason.isEmpty())
    m_strReason = qt_error_string(nErrno);
  return false;
}

bool CDurableFile::Open()
{
  m_strReason.clear();
  m_strTarget = QFile::encodeName(m_strPath);
  struct stat target = {};
  const bool bExists = ::stat(m_strTarget.constData(), &target) == 0;
  if (bExists) {
    if (!S_ISREG(target.st_mode)) {
      m_strReason = CoreString(IDS_NOT_REGULAR_FILE);
      return false;
    }
    // A link is followed: the file it names is replaced and the link stays a link.
    char szResolved[PATH_MAX];
    if (::realpath(m_strTarget.constData(), szResolved))
      m_strTarget = QByteArray(szResolved);
  } else if (errno != ENOENT) {
    return Fail(errno);
  }

  const QByteArray strFolder = FolderOf(m_strTarget);
  const QByteArray strName = m_strTarget.mid(m_strTarget.lastIndexOf('/') + 1);
  for (int nTry = 0; nTry < DURABLE_NAME_TRIES && m_nFd < 0; ++nTry) {
    m_strTemporary = strFolder + '/' + '.' + strName + '.' +
                     QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
    // Mode 0666 lets the umask decide for a new file, as for any file the user creates.
    m_nFd = ::open(m_strTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_nFd < 0 && errno != EEXIST)
      return Fail(errno);
  }
  if (m_nFd < 0)
    return Fail(EEXIST);
  if (bExists) {
    // The replacement keeps the owner and the rights of the file it replaces; an owner that cannot
    // be given (not root) stays the user's own.
    if (::fchown(m_nFd, target.st_uid, target.st_gid) != 0 && errno != EPERM) {
      Fail(errno);
      Cancel();
      return false;
    }
    if (::fchmod(m_nFd, target.st_mode & 07777) != 0) {
      Fail(errno);
      Cancel();
      return false;
    }
  }
  m_buffer.clear();
  m_buffer.reserve(DURABLE_CHUNK);
  return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 CDurableFile::WriteToFile(int nFd, const char* pData, qint64 nBytes)
{
  return ::write(nFd, pData, static_cast<size_t>(nBytes));
}

bool CDurableFile::Flush()
{
  const char* pData = m_buffer.constData();
  qint64 nLeft = m_buffer.size();
  while (nLeft > 0) {
    const qint64 nWritten = WriteToFile(m_nFd, pData, nLeft);
    if (nWritten < 0) {
      if (errno == EINTR)
        continue;
      return Fail(errno);
    }
    if (nWritten == 0)
      return Fail(ENOSPC);
    pData += nWritten;
    nLeft -= nWritten;
  }
  m_buffer.clear();
  return true;
}

qint64 CDurableFile::readData(char*, qint64)
{
  return -1;
}

qint64 CDurableFile::writeData(const char* pData, qint64 nSize)
{
  if (m_nFd < 0 || !m_strReason.isEmpty())
    return -1;
  m_buffer.append(pData, static_cast<qsizetype>(nSize));
  if (m_buffer.size() >= DURABLE_CHUNK && !Flush()) {
    setErrorString(m_strReason);
    return -1;
  }
  return nSize;
}

bool CDurableFile::Commit()
{
  if (m_nFd < 0)
    return m_strReason.isEmpty() ? Fail(EBADF) : false;
  bool bDone = m_strReason.isEmpty() && Flush();
  // fsync before the rename: otherwise a crash can leave the new name on a file without its data.
  if (bDone && ::fsync(m_nFd) != 0)
    bDone = Fail(errno);
  const int nFd = m_nFd;
  m_nFd = -1;
  QIODevice::close();
  if (::close(nFd) != 0 && bDone)
    bDone = Fail(errno);
  if (bDone && ::rename(m_strTemporary.constData(), m_strTarget.constData()) != 0)
    bDone = Fail(errno);
  if (!bDone) {
    RemoveTemporary();
    return false;
  }
  m_strTemporary.clear();
  const int nFolder = ::open(FolderOf(m_strTarget).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (nFolder < 0)
    return Fail(errno);
  // A file system that cannot sync a folder (EINVAL) keeps its names by other means.
  const bool bSynced = ::fsync(nFolder) == 0 || errno == EINVAL;
  const int nSyncErrno = errno;
  ::close(nFolder);
  return bSynced || Fail(nSyncErrno);
}

void CDurableFile::Cancel()
{
  if (m_nFd >= 0) {
    ::close(m_nFd);
    m_nFd = -1;
    QIODevice::close();
  }
  RemoveTemporary();
}

void CDurableFile::RemoveTemporary()
{
  if (!m_strTemporary.isEmpty())
    ::unlink(m_strTemporary.constData());
  m_strTemporary.clear();
}
