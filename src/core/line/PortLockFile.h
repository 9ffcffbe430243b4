#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

constexpr const char* PORT_LOCK_DIR = "/run/lock";

// The lock file that Linux serial programs agree on (minicom, picocom, cu, Qt SerialPort):
// LCK..<device name> in the lock directory. A program that honours only lock files thus keeps off a
// port wevo has open, and wevo off one it has. One object holds at most one lock; the destructor
// gives it back.
//
// The lock starts with its owner's PID as ten ASCII characters and a newline, which is all minicom
// and cu read; the program's file name and the host name follow on lines of their own, so that Qt
// SerialPort (QLockFile) sees a lock of a running program rather than a stale one. The file stays
// open with an exclusive flock while the lock is held: QLockFile removes what it thinks stale only
// after taking that flock, and it thinks every lock older than half a minute stale.
class CPortLockFile
{
public:
  explicit CPortLockFile(const QString& strDir = QString::fromLatin1(PORT_LOCK_DIR));
  CPortLockFile(const CPortLockFile&) = delete;
  CPortLockFile& operator=(const CPortLockFile&) = delete;
  ~CPortLockFile();

  // Takes the lock of the device at strDevicePath (a link is followed to the device). False when
  // another program holds it; nHolder is then the PID its lock names (0 when it names none). A lock
  // is held while it names a live process other than this one, or while a program keeps its flock;
  // one whose process has ended is taken over. Where the directory cannot be written no lock is
  // kept and the port is not refused: nothing could tell another program about it anyway.
  bool Acquire(const QString& strDevicePath, qint64& nHolder);
  // Removes the lock file, if it is still the one this object wrote.
  void Release();
  bool IsHeld() const { return m_fd >= 0; }
  // The lock file's path for a device path: its name below /dev with "/" as "_", as Qt SerialPort
  // names it ("/dev/ttyUSB0" gives LCK..ttyUSB0, "/dev/pts/3" LCK..pts_3).
  QString LockPath(const QString& strDevicePath) const;
  // The PID a lock file names: the number that starts it, with leading blanks and followed by a
  // blank or the end ("      4242\n", "4242 minicom root\n", Qt's "4242\napp\nhost\n..."); 0
  // when it names none.
  static qint64 ReadHolder(const QByteArray& content);
  // What this process writes into a lock: its PID as ten characters, its program's file name and
  // the host name, each on a line of its own.
  static QByteArray Content();

private:
  QString m_strDir;
  QString m_strPath;
  int m_fd = -1;
};
