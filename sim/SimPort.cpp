/*
 * Owns the descriptors of one end of the line, either the master of a pseudo-terminal or a serial
 * device, and moves raw bytes through them without blocking. OpenPty and OpenDevice forget the old
 * transport, note the settings of the new one and then open it, a step Reopen can repeat from
 * those settings. Close drops just the descriptors, while Forget also clears the kind and paths
 * and removes the link. Each new pair may have another slave name, so a link that was asked for is
 * pointed at it again every time.
 */
#include "sim/SimPort.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// B0 stands for a speed not in this table; OpenDevice turns it away before touching any setting.
speed_t SpeedOf(int nBaud)
{
  switch (nBaud) {
  case 300:
    return B300;
  case 600:
    return B600;
  case 1200:
    return B1200;
  case 2400:
    return B2400;
  case 4800:
    return B4800;
  case 9600:
    return B9600;
  case 19200:
    return B19200;
  case 38400:
    return B38400;
  case 57600:
    return B57600;
  case 115200:
    return B115200;
  default:
    return B0;
  }
}

// Resets the caller's variable to -1, so closing twice does no harm and cannot hit a number the
// system has since reused.
void CloseFd(int& nFd)
{
  if (nFd >= 0)
    ::close(nFd);
  nFd = -1;
}

} // namespace

CSimPort::~CSimPort()
{
  Forget();
}

bool CSimPort::OpenPty(const QString& strLinkPath)
{
  Forget();
  m_eKind = Kind::Pty;
  m_strLinkPath = strLinkPath;
  // The kind and link path are set first, because UpdateLink reads the path while the pair is
  // being opened.
  if (!OpenPtyPair()) {
    Forget();
    return false;
  }
  return true;
}

bool CSimPort::OpenDevice(const QString& strPath, int nBaud, char cParity)
{
  Forget();
  if (SpeedOf(nBaud) == B0 || (cParity != 'N' && cParity != 'O' && cParity != 'E'))
    return false;
  m_eKind = Kind::Device;
  m_strDevicePath = strPath;
  m_nBaud = nBaud;
  m_cParity = cParity;
  if (!Reopen()) {
    Forget();
    return false;
  }
  return true;
}

// A failure here keeps the kind and settings, so a later call can try again; the two Open
// functions call Forget instead.
bool CSimPort::Reopen()
{
  Close();
  if (m_eKind == Kind::Pty)
    return OpenPtyPair();
  if (m_eKind != Kind::Device)
    return false;
  // No controlling terminal: a hang-up on the line must not signal the process.
  m_nFd = ::open(QFile::encodeName(m_strDevicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (m_nFd < 0)
    return false;
  termios tio{};
  if (::tcgetattr(m_nFd, &tio) != 0) {
    CloseFd(m_nFd);
    return false;
  }
  // Raw bytes both ways: no echo, no line editing, no CR/LF translation, no flow control.
  ::cfmakeraw(&tio);
  // Ignore modem lines (an RS-485 adapter has no carrier) and enable the receiver.
  tio.c_cflag |= CLOCAL | CREAD;
  // Clears size, parity, stop and hardware flow bits left by earlier users of the device, since
  // the next line only adds bits.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  // 'O' gives CS7, PARENB and PARODD; 'E' gives the same without PARODD.
  tio.c_cflag |= m_cParity == 'N' ? CS8 : (CS7 | PARENB | (m_cParity == 'O' ? PARODD : 0));
  ::cfsetispeed(&tio, SpeedOf(m_nBaud));
  ::cfsetospeed(&tio, SpeedOf(m_nBaud));
  if (::tcsetattr(m_nFd, TCSANOW, &tio) != 0) {
    CloseFd(m_nFd);
    return false;
  }
  return true;
}

void CSimPort::Close()
{
  CloseFd(m_nFd);
  CloseFd(m_nSlaveFd);
}

void CSimPort::Forget()
{
  Close();
  if (!m_strLinkPath.isEmpty())
    QFile::remove(m_strLinkPath);
  m_eKind = Kind::None;
  m_strLinkPath.clear();
  m_strSlaveName.clear();
  m_strDevicePath.clear();
}

QString CSimPort::Path() const
{
  if (m_eKind == Kind::Device)
    return m_strDevicePath;
  return m_strLinkPath.isEmpty() ? m_strSlaveName : m_strLinkPath;
}

QByteArray CSimPort::Read()
{
  QByteArray bytes;
  char buffer[512];
  while (m_nFd >= 0) {
    const ssize_t nRead = ::read(m_nFd, buffer, sizeof buffer);
    if (nRead <= 0)
      break;
    bytes.append(buffer, nRead);
  }
  return bytes;
}

// nOffset lets a caller go on after a partial write: if 60 of 100 bytes were taken, the next call
// passes 60.
qsizetype CSimPort::Write(const QByteArray& bytes, qsizetype nOffset)
{
  if (m_nFd < 0)
    return -1;
  const ssize_t nWritten =
      ::write(m_nFd, bytes.constData() + nOffset, static_cast<size_t>(bytes.size() - nOffset));
  if (nWritten < 0)
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  return nWritten;
}

bool CSimPort::OpenPtyPair()
{
  int nMaster = -1;
  int nSlave = -1;
  char szName[256] = {};
  if (::openpty(&nMaster, &nSlave, szName, nullptr, nullptr) != 0)
    return false;
  // Both descriptors are stored before the checks below, so that Close can release them on
  // failure, and UpdateLink needs the slave name.
  m_nFd = nMaster;
  m_nSlaveFd = nSlave;
  m_strSlaveName = QString::fromLocal8Bit(szName);
  termios tio{};
  // Raw on the slave side too, so that a client that sets nothing still gets bytes unchanged.
  const bool bRaw =
      ::tcgetattr(nSlave, &tio) == 0 && (::cfmakeraw(&tio), ::tcsetattr(nSlave, TCSANOW, &tio) == 0);
  const int nFlags = ::fcntl(nMaster, F_GETFL);
  const bool bNonBlocking = nFlags >= 0 && ::fcntl(nMaster, F_SETFL, nFlags | O_NONBLOCK) == 0;
  const bool bCloExec =
      ::fcntl(nMaster, F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(nSlave, F_SETFD, FD_CLOEXEC) == 0;
  if (!bRaw || !bNonBlocking || !bCloExec || !UpdateLink()) {
    Close();
    return false;
  }
  return true;
}

bool CSimPort::UpdateLink()
{
  if (m_strLinkPath.isEmpty())
    return true;
  // A new link beside the old one, renamed over it, so a client never finds the name missing.
  const QByteArray target = QFile::encodeName(m_strSlaveName);
  const QByteArray link = QFile::encodeName(m_strLinkPath);
  // The same directory means the same file system, which rename needs to replace the link in one
  // step.
  const QByteArray temporary = link + ".new";
  ::unlink(temporary.constData());
  return ::symlink(target.constData(), temporary.constData()) == 0 &&
         ::rename(temporary.constData(), link.constData()) == 0;
}
