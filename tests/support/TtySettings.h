#pragma once

// The settings of a tty as any program that opens it sees them; nullopt when it cannot be read.
// Header-only, used by tests alone.

#include <QFile>
#include <QString>
#include <asm/termbits.h>
#include <fcntl.h>
#include <optional>
#include <sys/ioctl.h>
#include <unistd.h>

// Through a descriptor already open: the port's own, or a pseudo-terminal's master, which reads
// the settings of its slave. A line opened for exclusive use (TIOCEXCL) refuses a second open of
// the device to every user but root, so a test reads it this way.
inline std::optional<termios2> TtySettings(int fd)
{
  termios2 tio = {};
  return ::ioctl(fd, TCGETS2, &tio) == 0 ? std::optional(tio) : std::nullopt;
}

// By a second open of the device, for a tty nobody holds exclusively.
inline std::optional<termios2> TtySettings(const QString& strPath)
{
  const int fd = ::open(QFile::encodeName(strPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  const std::optional<termios2> tio = TtySettings(fd);
  ::close(fd);
  return tio;
}
