#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs over an empty folder for the life of the object, so that a test can fill a file
// system for real. Mounting needs root (CAP_SYS_ADMIN); WhyNot() says why there is none.
class CTmpfsMount
{
public:
  CTmpfsMount(const QString& strFolder, int nKiB) : m_folder(QFile::encodeName(strFolder))
  {
    const QByteArray options = "size=" + QByteArray::number(nKiB) + "k,mode=0755";
    if (::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID, options.constData()) == 0)
      m_bMounted = true;
    else
      m_strWhyNot =
          QStringLiteral("cannot mount a tmpfs here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  ~CTmpfsMount()
  {
    if (m_bMounted)
      ::umount2(m_folder.constData(), MNT_DETACH);
  }
  CTmpfsMount(const CTmpfsMount&) = delete;
  CTmpfsMount& operator=(const CTmpfsMount&) = delete;

  bool IsMounted() const { return m_bMounted; }
  QString WhyNot() const { return m_strWhyNot; }

  // Writes the file strName until the file system has no room left; true when it filled up.
  bool Fill(const QString& strName = QStringLiteral(".filler")) const
  {
    const QByteArray path = m_folder + '/' + QFile::encodeName(strName);
    const int nFd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (nFd < 0)
      return false;
    const QByteArray chunk(512, 'x');
    ssize_t nWritten = 0;
    do {
      nWritten = ::write(nFd, chunk.constData(), static_cast<size_t>(chunk.size()));
    } while (nWritten > 0);
    const bool bFull = errno == ENOSPC;
    ::close(nFd);
    return bFull;
  }

private:
  QByteArray m_folder;
  bool m_bMounted = false;
  QString m_strWhyNot;
};
