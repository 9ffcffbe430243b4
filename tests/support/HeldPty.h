#pragma once

// Keeps a pseudo-terminal's number taken after its master is gone, by holding its slave open, so
// that the next pty made is sure to get another number. Header-only, used by tests alone.

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class CHeldPty
{
public:
  // strPath: the slave, or a link to it.
  explicit CHeldPty(const QString& strPath)
  {
    const QByteArray strSlave = QFile::encodeName(QFileInfo(strPath).canonicalFilePath());
    struct stat info = {};
    if (strSlave.isEmpty() || ::stat(strSlave.constData(), &info) != 0)
      return;
    m_nDevice = info.st_rdev;
    m_fd = ::open(strSlave.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  CHeldPty(const CHeldPty&) = delete;
  CHeldPty& operator=(const CHeldPty&) = delete;
  ~CHeldPty()
  {
    if (m_fd >= 0)
      ::close(m_fd);
  }

  bool IsHeld() const { return m_fd >= 0; }
  // The pty's device number.
  quint64 GetDevice() const { return m_nDevice; }

private:
  int m_fd = -1;
  quint64 m_nDevice = 0;
};
