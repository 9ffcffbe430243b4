/*
 * Claims a serial device by creating a file that holds this process's PID. Acquire gets the path
 * from LockPath, creates the file or judges the PID in an existing one, and notes a lock it made
 * in m_strPath and m_bHeld, which Release and the destructor go by.
 */
#include "core/line/PortLockFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether a process with this PID runs; EPERM means it does, under another user.
bool IsAlive(qint64 nPid)
{
  // Signal 0 delivers nothing and only checks the target. The PID must be tested first, because
  // kill takes 0 and negative values as process groups.
  return nPid > 0 && (::kill(static_cast<pid_t>(nPid), 0) == 0 || errno == EPERM);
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
  bool bOk = false;
  const qint64 nPid = content.split('\n').value(0).trimmed().toLongLong(&bOk);
  return bOk && nPid > 0 ? nPid : 0;
}

bool CPortLockFile::Acquire(const QString& strDevicePath, qint64& nHolder)
{
  Release();
  nHolder = 0;
  const QString strPath = LockPath(strDevicePath);
  const QByteArray path = QFile::encodeName(strPath);
  const qint64 nOwnPid = ::getpid();
  // Twice at most: a stale lock is removed once, and a program that takes it in between wins.
  for (int nTry = 0; nTry < 2; ++nTry) {
    // O_EXCL makes the call fail when the file exists, so of two programs creating it at once only
    // one succeeds.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char text[16];
      // PID 1234 becomes six blanks, four digits and a newline, 11 bytes.
      const int nLength = std::snprintf(text, sizeof text, "%10lld\n", static_cast<long long>(nOwnPid));
      const bool bWritten = ::write(fd, text, static_cast<size_t>(nLength)) == nLength;
      ::close(fd);
      if (!bWritten) {
        ::unlink(path.constData());
        // True with m_bHeld still false: the port may be used, but Release has nothing to remove.
        return true;
      }
      m_strPath = strPath;
      m_bHeld = true;
      return true;
    }
    if (errno != EEXIST)
      return true;
    QFile existing(strPath);
    const qint64 nPid = existing.open(QIODevice::ReadOnly) ? ReadHolder(existing.read(256)) : 0;
    // A holder of 0, from a file that cannot be opened or names no PID, fails IsAlive and counts
    // as stale.
    if (nPid != nOwnPid && IsAlive(nPid)) {
      nHolder = nPid;
      return false;
    }
    ::unlink(path.constData());
  }
  return true;
}

void CPortLockFile::Release()
{
  if (!m_bHeld)
    return;
  m_bHeld = false;
  QFile existing(m_strPath);
  // Another program may have taken over a lock it thought stale; its lock stays.
  if (existing.open(QIODevice::ReadOnly) && ReadHolder(existing.read(256)) == ::getpid())
    ::unlink(QFile::encodeName(m_strPath).constData());
}
