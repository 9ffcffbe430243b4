#pragma once

// A pseudo-terminal under a name of its own directly below /dev, so that every serial program
// names the same lock file for it: minicom takes the last part of a device path (LCK..3 for
// /dev/pts/3), Qt SerialPort the path below /dev (LCK..pts_3). A device node made with mknod does
// not serve, since the kernel opens a pty's slave only through its devpts file system (EIO
// otherwise); the slave is bind-mounted onto the name instead. The mount stays in a mount namespace
// of the test's own, so that it vanishes with the test, however the test ends. Root only, and
// header-only, used by tests alone.

#include "core/line/PortLockFile.h"
#include "tests/core/line/PtyPeer.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class CBoundTty
{
public:
  // Gives the calling thread, and every program it starts from now on, mounts of their own. An
  // empty text on success, else why not.
  static QString EnterPrivateMounts()
  {
    if (::geteuid() != 0)
      return QStringLiteral("binding a pseudo-terminal below /dev needs root");
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return QStringLiteral("no mount namespace of its own (%1)")
          .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
  }

  // strName below /dev, e.g. "ttyWEVOLOCK4242".
  explicit CBoundTty(const QString& strName)
      : m_strPath(QStringLiteral("/dev/") + strName), m_path(QFile::encodeName(m_strPath)),
        m_strLock(CPortLockFile().LockPath(m_strPath))
  {
    if (!m_peer.IsOpen()) {
      m_strWhyNot = QStringLiteral("no pseudo-terminal");
      return;
    }
    const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      m_strWhyNot =
          QStringLiteral("cannot make %1 (%2)").arg(m_strPath, QString::fromLocal8Bit(std::strerror(errno)));
      return;
    }
    ::close(fd);
    m_bMade = true;
    const QByteArray slave = QFile::encodeName(m_peer.SlavePath());
    if (::mount(slave.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0)
      m_bMounted = true;
    else
      m_strWhyNot = QStringLiteral("cannot bind the pty to %1 (%2)")
                        .arg(m_strPath, QString::fromLocal8Bit(std::strerror(errno)));
  }
  // Unbinds and removes the name, and whatever lock file a killed program left for it.
  ~CBoundTty()
  {
    if (m_bMounted)
      ::umount2(m_path.constData(), MNT_DETACH);
    if (m_bMade)
      ::unlink(m_path.constData());
    QFile::remove(m_strLock);
  }
  CBoundTty(const CBoundTty&) = delete;
  CBoundTty& operator=(const CBoundTty&) = delete;

  bool IsBound() const { return m_bMounted; }
  QString WhyNot() const { return m_strWhyNot; }
  QString Path() const { return m_strPath; }
  // The lock file that every program names for it.
  QString LockPath() const { return m_strLock; }

private:
  CPtyPeer m_peer;
  QString m_strPath;
  QByteArray m_path;
  QString m_strLock;
  bool m_bMade = false;
  bool m_bMounted = false;
  QString m_strWhyNot;
};
