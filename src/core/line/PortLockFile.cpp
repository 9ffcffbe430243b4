#include "core/line/PortLockFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A program writes its lock right after creating it; an empty lock younger than this is one being
// written, not one left behind.
constexpr std::chrono::seconds PORT_LOCK_BEING_WRITTEN(10);

// Whether a process with this PID runs; EPERM means it does, under another user.
bool IsAlive(qint64 nPid)
{
  // Signal 0 delivers nothing and only checks the target. The PID must be tested first, because
  // kill takes 0 and negative values as process groups.
  return nPid > 0 && (::kill(static_cast<pid_t>(nPid), 0) == 0 || errno == EPERM);
}

// Whether the name still leads to the open file, so that removing the name removes that file.
bool StillNamed(int fd, const QByteArray& path)
{
  struct stat open = {};
  struct stat named = {};
  return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Looks at the lock file that is there. True when a program holds it: one that keeps its flock
// (Qt SerialPort, another wevo), whatever its lock names, or a live process other than this one
// that its lock names (minicom and cu keep no flock). nHolder is the PID it names. Otherwise the
// lock is stale and removed, under its flock so that no QLockFile removes it at the same time.
bool HeldByAnother(const QByteArray& path, qint64& nHolder)
{
  nHolder = 0;
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool bKept = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  char text[256];
  const ssize_t nRead = ::read(fd, text, sizeof text);
  nHolder = CPortLockFile::ReadHolder(QByteArray(text, nRead > 0 ? static_cast<int>(nRead) : 0));
  struct stat info = {};
  const bool bBeingWritten = nRead == 0 && ::fstat(fd, &info) == 0 &&
                             std::time(nullptr) - info.st_mtime < PORT_LOCK_BEING_WRITTEN.count();
  const bool bHeld = bKept || bBeingWritten || (nHolder != ::getpid() && IsAlive(nHolder));
  if (!bHeld && StillNamed(fd, path))
    ::unlink(path.constData());
  ::close(fd);
  return bHeld;
}

} // namespace

CPortLockFile::CPortLockFile(const QString& strDir) : m_strDir(strDir) {}

CPortLockFile::~CPortLockFile()
{
  Release();
}

QString CPortLockFile::LockPath(const QString& strDevicePath) const
{
  const QString strCanonical = QFileInfo(strDevicePath).canonicalFilePath();
  QString strName = strCanonical.isEmpty() ? strDevicePath : strCanonical;
  const QString strDev = QStringLiteral("/dev/");
  strName = strName.startsWith(strDev) ? strName.mid(strDev.size()) : QFileInfo(strName).fileName();
  strName.replace(QLatin1Char('/'), QLatin1Char('_'));
  return m_strDir + QStringLiteral("/LCK..") + strName;
}

qint64 CPortLockFile::ReadHolder(const QByteArray& content)
{
  qsizetype nStart = 0;
  while (nStart < content.size() && (content.at(nStart) == ' ' || content.at(nStart) == '\t'))
    ++nStart;
  qsizetype nEnd = nStart;
  while (nEnd < content.size() && content.at(nEnd) >= '0' && content.at(nEnd) <= '9')
    ++nEnd;
  if (nEnd < content.size() && !QChar::isSpace(static_cast<uchar>(content.at(nEnd))))
    return 0;
  bool bOk = false;
  const qint64 nPid = content.mid(nStart, nEnd - nStart).toLongLong(&bOk);
  return bOk && nPid > 0 ? nPid : 0;
}

QByteArray CPortLockFile::Content()
{
  // QLockFile compares the program line with the file name of /proc/<PID>/exe, as the kernel
  // tells it, without the mark of a program file replaced while it runs.
  char exe[PATH_MAX];
  const ssize_t nLength = ::readlink("/proc/self/exe", exe, sizeof exe);
  QByteArray program = nLength > 0 ? QByteArray(exe, static_cast<int>(nLength)) : QByteArray();
  const QByteArray deleted(" (deleted)");
  if (program.endsWith(deleted))
    program.chop(deleted.size());
  program = program.mid(program.lastIndexOf('/') + 1);
  char host[HOST_NAME_MAX + 1] = {};
  ::gethostname(host, sizeof host - 1);
  return QByteArray::number(static_cast<qint64>(::getpid())).rightJustified(10, ' ') + '\n' + program + '\n' +
         QByteArray(host) + '\n';
}

bool CPortLockFile::Acquire(const QString& strDevicePath, qint64& nHolder)
{
  Release();
  nHolder = 0;
  const QString strPath = LockPath(strDevicePath);
  const QByteArray path = QFile::encodeName(strPath);
  // Three times at most: a stale lock is removed, and a program that takes the port in between
  // wins; one that keeps leaving stale locks there gets no lock of ours.
  for (int nTry = 0; nTry < 3; ++nTry) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST)
      return true;
    if (fd < 0) {
      if (HeldByAnother(path, nHolder))
        return false;
      continue;
    }
    // The flock before the content: no QLockFile can remove the lock while it is being written.
    const QByteArray content = Content();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::write(fd, content.constData(), content.size()) != content.size()) {
      ::unlink(path.constData());
      ::close(fd);
      return true;
    }
    m_fd = fd;
    m_strPath = strPath;
    return true;
  }
  return true;
}

void CPortLockFile::Release()
{
  if (m_fd < 0)
    return;
  const QByteArray path = QFile::encodeName(m_strPath);
  // A program that took the lock over in spite of its flock keeps its own. The name goes before the
  // flock, so that no QLockFile meets the lock without it.
  if (StillNamed(m_fd, path))
    ::unlink(path.constData());
  ::close(m_fd);
  m_fd = -1;
}
