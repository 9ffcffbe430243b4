#pragma once

// Real obstacles to an output's writes that a test sets up and takes away again.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a directory read-only until Lift(): by its mode for an ordinary user, and for root (whom
// modes do not stop) by a read-only bind mount of it onto itself. IsSet() is false where neither
// can be had.
class CReadOnlyDirectory
{
public:
  explicit CReadOnlyDirectory(const QString& strDir) : m_path(QFile::encodeName(strDir))
  {
    if (::geteuid() != 0) {
      m_bSet = ::chmod(m_path.constData(), 0555) == 0;
      return;
    }
    if (::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) != 0)
      return;
    m_bMounted = true;
    m_bSet = ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    if (!m_bSet)
      Lift();
  }
  ~CReadOnlyDirectory() { Lift(); }
  CReadOnlyDirectory(const CReadOnlyDirectory&) = delete;
  CReadOnlyDirectory& operator=(const CReadOnlyDirectory&) = delete;

  bool IsSet() const { return m_bSet; }
  void Lift()
  {
    if (m_bMounted)
      m_bMounted = ::umount2(m_path.constData(), MNT_DETACH) != 0;
    else if (m_bSet)
      ::chmod(m_path.constData(), 0755);
    m_bSet = false;
  }

private:
  QByteArray m_path;
  bool m_bSet = false;
  bool m_bMounted = false;
};

// Holds an exclusive flock on a file the way a second writer of this machine would.
class CHeldLock
{
public:
  explicit CHeldLock(const QString& strPath)
      : m_nFd(::open(QFile::encodeName(strPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
  {
    m_bHeld = m_nFd >= 0 && ::flock(m_nFd, LOCK_EX | LOCK_NB) == 0;
  }
  ~CHeldLock() { ::close(m_nFd); }
  CHeldLock(const CHeldLock&) = delete;
  CHeldLock& operator=(const CHeldLock&) = delete;

  bool IsSet() const { return m_bHeld; }
  void Lift()
  {
    ::flock(m_nFd, LOCK_UN);
    m_bHeld = false;
  }

private:
  int m_nFd;
  bool m_bHeld = false;
};
