#pragma once

// The settings of a tty as any program that opens it sees them; nullopt when it cannot be opened.
// Header-only, used by tests alone.

#include <QFile>
#include <QString>
#include <asm/termbits.h>
#include <fcntl.h>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

inline std::optional<termios2> TtySettings(const QString& strPath)
{
  const int fd = ::open(QFile::encodeName(strPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  termios2 tio = {};
  const int nResult = ::ioctl(fd, TCGETS2, &tio);
  ::close(fd);
  return nResult == 0 ? std::optional(tio) : std::nullopt;
}
