#pragma once

#include <QString>
#include <QtGlobal>

constexpr const char* PORT_LOCK_DIR = "/run/lock";

// The lock file that Linux serial programs agree on (minicom, picocom, cu, Qt SerialPort):
// LCK..<device name> in the lock directory, holding its owner's PID as ten ASCII characters and a
// newline. A program that honours only lock files thus keeps off a port wevo has open, and wevo off
// one it has. One object holds at most one lock; the destructor gives it back.
class CPortLockFile
{
public:
  explicit CPortLockFile(const QString& strDir = QString::fromLatin1(PORT_LOCK_DIR));
  CPortLockFile(const CPortLockFile&) = delete;
  CPortLockFile& operator=(const CPortLockFile&) = delete;
  ~CPortLockFile();

  // Takes the lock of the device at strDevicePath (a link is followed to the device). False when
  // another live process holds it; nHolder is then its PID. A lock whose process has ended, or one
  // of this process, is taken over. Where the directory cannot be written no lock is kept and the
  // port is not refused: nothing could tell another program about it anyway.
  bool Acquire(const QString& strDevicePath, qint64& nHolder);
  // Removes the lock file, if it still names this process.
  void Release();
  bool IsHeld() const { return m_bHeld; }
  // The lock file's path for a device path: its name below /dev with "/" as "_", as Qt SerialPort
  // names it ("/dev/ttyUSB0" gives LCK..ttyUSB0, "/dev/pts/3" LCK..pts_3).
  QString LockPath(const QString& strDevicePath) const;
  // The PID a lock file names: the ASCII form (with leading blanks) or Qt SerialPort's (PID, then
  // the program and host on lines of their own); 0 when it names none.
  static qint64 ReadHolder(const QByteArray& content);

private:
  QString m_strDir;
  QString m_strPath;
  bool m_bHeld = false;
};
