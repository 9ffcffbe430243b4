#include "core/line/SerialPort.h"

#include "core/CoreStrings.h"

#include <QFile>
#include <QRegularExpression>
#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds PORT_RECONNECT_INTERVAL(1000);
// Device majors of the Unix 98 pseudo-terminal slaves (/dev/pts/N).
constexpr unsigned int PORT_PTY_SLAVE_MAJOR_FIRST = 136;
constexpr unsigned int PORT_PTY_SLAVE_MAJOR_LAST = 143;
constexpr std::chrono::milliseconds PORT_TEMT_LIMIT(100);

// Errors that say "this device cannot do that", as a pseudo-terminal answers modem-line and
// RS-485 requests; they never make a send fail.
bool IsUnsupported(int nError)
{
  return nError == ENOTTY || nError == EINVAL || nError == EOPNOTSUPP;
}

bool IsTransient(int nError)
{
  return nError == EAGAIN || nError == EWOULDBLOCK || nError == EINTR;
}

// The process holding a lock on the device at strPath, from the kernel's lock table, whose lines
// read "1: FLOCK  ADVISORY  WRITE 4242 00:1a:5 0 EOF" (PID, then device and inode); 0 if none.
qint64 LockHolder(const QString& strPath)
{
  struct stat info = {};
  QFile locks(QStringLiteral("/proc/locks"));
  if (::stat(QFile::encodeName(strPath).constData(), &info) != 0 || !locks.open(QIODevice::ReadOnly))
    return 0;
  const QString strInode = QStringLiteral("%1:%2:%3")
                               .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(info.st_ino);
  const QStringList lines = QString::fromLatin1(locks.readAll()).split(QLatin1Char('\n'));
  for (const QString& strLine : lines) {
    const QStringList fields = strLine.simplified().split(QLatin1Char(' '));
    // A lock that others wait for is listed again behind "->"; its PID is the waiter's.
    if (fields.size() >= 6 && fields.at(1) != QLatin1String("->") && fields.at(5) == strInode)
      return fields.at(4).toLongLong();
  }
  return 0;
}

// Why another program has the device, with its PID when the lock table tells.
QString HeldText(const QString& strPath)
{
  const qint64 nPid = LockHolder(strPath);
  return nPid > 0 ? CoreString(IDS_PORT_ERROR_HELD_BY).arg(nPid) : CoreString(IDS_PORT_ERROR_HELD);
}

// The termios code of a standard speed, or 0 for one that needs BOTHER.
speed_t StandardSpeed(quint32 nBaud)
{
  switch (nBaud) {
  case 50:
    return B50;
  case 75:
    return B75;
  case 110:
    return B110;
  case 134:
    return B134;
  case 150:
    return B150;
  case 200:
    return B200;
  case 300:
    return B300;
  case 600:
    return B600;
  case 1200:
    return B1200;
  case 1800:
    return B1800;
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
  case 230400:
    return B230400;
  default:
    return 0;
  }
}

tcflag_t CharacterSize(quint8 nDataBits)
{
  switch (nDataBits) {
  case 5:
    return CS5;
  case 6:
    return CS6;
  case 7:
    return CS7;
  default:
    return CS8;
  }
}

} // namespace

CSerialPort::CSerialPort(const QString& strSysfsRoot)
    : m_strSysfsRoot(strSysfsRoot), m_fd(-1), m_bOpen(false), m_nDirection(DIRECTION_NONE),
      m_bRs485Changed(false), m_bLsrSupported(false), m_pRs485Saved(std::make_unique<serial_rs485>())
{
}

CSerialPort::~CSerialPort()
{
  Close();
}

QString CSerialPort::DevicePath(const QString& strName)
{
  static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                          QRegularExpression::CaseInsensitiveOption);
  // Windows numbers its ports COM1 to COM256; any other name is a device path as it stands.
  const QRegularExpressionMatch match = comName.match(strName);
  const int nNumber = match.hasMatch() ? match.captured(1).toInt() : 0;
  if (nNumber < 1 || nNumber > 256)
    return strName;
  return QStringLiteral("/dev/ttyS%1").arg(nNumber - 1);
}

bool CSerialPort::Open(const CPortSettings& settings)
{
  Close();
  m_settings = settings;
  m_bGone = false;
  m_bOtherDevice = false;
  m_strPath = DevicePath(settings.m_strDevice);
  m_trace.SetDevice(m_strPath);
  if (!OpenDevice()) {
    m_lockFile.Release();
    return false;
  }
  m_bOpen = true;
  return true;
}

bool CSerialPort::OpenDevice()
{
  m_tLastAttempt = std::chrono::steady_clock::now();
  // O_NOCTTY: the indicators' line must never become the program's controlling terminal.
  // O_NONBLOCK: reads take only what has arrived, and a device without carrier still opens.
  m_strError.clear();
  m_fd = ::open(QFile::encodeName(m_strPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (m_fd < 0) {
    const int nError = errno;
    const QString strReason = QString::fromLocal8Bit(std::strerror(nError));
    // EBUSY is the exclusive mode (TIOCEXCL) of a program that has the tty open.
    if (nError == EBUSY)
      Fail(HeldText(m_strPath));
    else if (nError == EACCES || nError == EPERM)
      Fail(CoreString(IDS_PORT_ERROR_ACCESS_HINT).arg(strReason));
    else
      Fail(strReason);
    return false;
  }
  // Checked before anything of the device is touched, as the name may lead to a stranger's line
  // by now; an Open takes the device it finds.
  const CDeviceIdentity identity = CDeviceIdentity::OfDescriptor(m_fd, m_strSysfsRoot);
  if (m_bOpen && !identity.IsSameDevice(m_identity)) {
    ::close(m_fd);
    m_fd = -1;
    RefuseOtherDevice(identity);
    return false;
  }
  m_identity = identity;
  // TIOCEXCL keeps other programs from opening the tty, but not one running as root; the advisory
  // lock is what every well-behaved serial program checks, root or not.
  if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(m_fd);
    m_fd = -1;
    Fail(HeldText(m_strPath));
    return false;
  }
  // Programs that honour only lock files (minicom as root, Qt SerialPort) learn from ours that the
  // port is taken, and a lock of theirs keeps us off it.
  qint64 nHolder = 0;
  if (!m_lockFile.IsHeld() && !m_lockFile.Acquire(m_strPath, nHolder)) {
    ::close(m_fd);
    m_fd = -1;
    Fail(nHolder > 0 ? CoreString(IDS_PORT_ERROR_HELD_BY).arg(nHolder) : CoreString(IDS_PORT_ERROR_HELD));
    return false;
  }
  ::ioctl(m_fd, TIOCEXCL);
  struct stat info = {};
  m_bPseudoTerminal = ::fstat(m_fd, &info) == 0 && S_ISCHR(info.st_mode) &&
                      major(info.st_rdev) >= PORT_PTY_SLAVE_MAJOR_FIRST &&
                      major(info.st_rdev) <= PORT_PTY_SLAVE_MAJOR_LAST;
  if (!Configure()) {
    const QString strReason = QString::fromLocal8Bit(std::strerror(errno));
    CloseDevice();
    Fail(CoreString(IDS_PORT_ERROR_SETTINGS).arg(strReason));
    return false;
  }
  SetUpDirectionControl();
  m_trace.Note(
      QStringLiteral("opened at %1 baud, device %2").arg(m_settings.m_nBaudRate).arg(m_identity.Describe()));
  return true;
}

void CSerialPort::Fail(const QString& strReason)
{
  m_strError = CoreString(IDS_PORT_ERROR_DETAIL).arg(m_strPath, strReason);
  m_trace.Note(QStringLiteral("open failed: %1").arg(strReason));
}

bool CSerialPort::Configure()
{
  // Speed 0 would mean "hang up" to the driver, never a line speed.
  termios2 tio = {};
  if (m_settings.m_nBaudRate == 0 || ::ioctl(m_fd, TCGETS2, &tio) != 0)
    return false;
  // Raw mode: no line editing, no echo, no signals, no translation of CR or LF in either
  // direction, no software flow control; the protocol's control bytes must pass untouched.
  tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CLOCAL: the bus has no carrier line to wait for. No hardware flow control: RTS is the
  // transmitter enable of the RS-485 adapter, not a handshake.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= CREAD | CLOCAL | CharacterSize(m_settings.m_nDataBits);
  if (m_settings.m_nParity == 1)
    tio.c_cflag |= PARENB | PARODD;
  else if (m_settings.m_nParity == 2)
    tio.c_cflag |= PARENB;
  // termios knows one or two stop bits; two stands in for one and a half.
  if (m_settings.m_nStopBits != 0)
    tio.c_cflag |= CSTOPB;
  // Speeds outside the standard table go through BOTHER, which modern drivers accept.
  const speed_t nSpeed = StandardSpeed(m_settings.m_nBaudRate);
  tio.c_cflag |= nSpeed != 0 ? nSpeed : BOTHER;
  tio.c_ispeed = m_settings.m_nBaudRate;
  tio.c_ospeed = m_settings.m_nBaudRate;
  // VMIN 0 and VTIME 0: a read returns at once with what is there.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::ioctl(m_fd, TCSETS2, &tio) != 0)
    return false;
  // Whatever arrived before the port was ours belongs to nobody.
  ::ioctl(m_fd, TCFLSH, TCIOFLUSH);
  return true;
}

void CSerialPort::SetUpDirectionControl()
{
  m_nDirection = DIRECTION_NONE;
  m_bRs485Changed = false;
  m_bLsrSupported = false;
  if (!m_settings.m_bDirectionControl)
    return;
  serial_rs485 rs485 = {};
  if (::ioctl(m_fd, TIOCGRS485, &rs485) == 0) {
    *m_pRs485Saved = rs485;
    // RTS on while sending and off after it, with no extra delays: the reply timeout already
    // gives the indicator its turnaround.
    rs485.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    rs485.flags &= ~SER_RS485_RTS_AFTER_SEND;
    rs485.delay_rts_before_send = 0;
    rs485.delay_rts_after_send = 0;
    if (::ioctl(m_fd, TIOCSRS485, &rs485) == 0) {
      m_bRs485Changed = true;
      m_nDirection = DIRECTION_KERNEL;
      return;
    }
  }
  // By hand: RTS rests low so the adapter listens; a device without modem lines has nothing to
  // switch.
  int nRts = TIOCM_RTS;
  if (::ioctl(m_fd, TIOCMBIC, &nRts) != 0 && IsUnsupported(errno))
    return;
  m_nDirection = DIRECTION_MANUAL_RTS;
  unsigned int nLsr = 0;
  m_bLsrSupported = ::ioctl(m_fd, TIOCSERGETLSR, &nLsr) == 0;
}

void CSerialPort::Close()
{
  if (m_bOpen)
    m_trace.Note(QStringLiteral("closed"));
  CloseDevice();
  m_lockFile.Release();
  m_bOpen = false;
}

void CSerialPort::CloseDevice()
{
  if (m_fd < 0)
    return;
  if (m_bRs485Changed)
    ::ioctl(m_fd, TIOCSRS485, m_pRs485Saved.get());
  m_bRs485Changed = false;
  ::ioctl(m_fd, TIOCNXCL);
  ::close(m_fd);
  m_fd = -1;
}

void CSerialPort::LoseDevice(int nError)
{
  m_trace.Note(QStringLiteral("device lost: %1").arg(QString::fromLocal8Bit(std::strerror(nError))));
  CloseDevice();
  Notify(LINE_NOTICE_LOST);
  if (!m_bPseudoTerminal)
    return;
  m_lockFile.Release();
  // A link may be pointed at the pty that replaces this one (the simulator does); the pty's own
  // path only ever leads to a stranger's line from now on.
  struct stat info = {};
  m_bGone = ::lstat(QFile::encodeName(m_strPath).constData(), &info) != 0 || !S_ISLNK(info.st_mode);
}

bool CSerialPort::EnsureDevice()
{
  if (!m_bOpen)
    return false;
  if (m_fd >= 0)
    return true;
  if (m_bGone || m_bOtherDevice ||
      std::chrono::steady_clock::now() - m_tLastAttempt < PORT_RECONNECT_INTERVAL)
    return false;
  // Opening a tty raises its modem lines, which may key a stranger's transmitter: a node that
  // leads to another device is not even opened. OpenDevice checks again what it opened.
  const CDeviceIdentity found = CDeviceIdentity::OfPath(m_strPath, m_strSysfsRoot);
  if (found.IsValid() && !found.IsSameDevice(m_identity)) {
    RefuseOtherDevice(found);
    return false;
  }
  if (!OpenDevice())
    return false;
  Notify(LINE_NOTICE_REOPENED);
  return true;
}

void CSerialPort::RefuseOtherDevice(const CDeviceIdentity& found)
{
  m_bOtherDevice = true;
  // The name is not ours any more; the program that uses the other device may take it.
  m_lockFile.Release();
  m_strError = CoreString(IDS_PORT_OTHER_DEVICE).arg(m_strPath);
  m_trace.Note(QStringLiteral("another device at the name: %1, opened %2")
                   .arg(found.Describe(), m_identity.Describe()));
  Notify(LINE_NOTICE_REFUSED, m_strError);
}

qint64 CSerialPort::BytesWaiting()
{
  if (!m_bOpen)
    return 0;
  if (!EnsureDevice())
    return -1;
  int nCount = 0;
  if (::ioctl(m_fd, FIONREAD, &nCount) != 0) {
    LoseDevice(errno);
    return -1;
  }
  return nCount;
}

bool CSerialPort::WaitReadable(int nTimeoutMs)
{
  using Clock = std::chrono::steady_clock;
  const Clock::time_point tEnd = Clock::now() + std::chrono::milliseconds(qMax(nTimeoutMs, 0));
  for (;;) {
    if (!m_bOpen || !EnsureDevice())
      return false;
    const auto nLeft = std::chrono::ceil<std::chrono::milliseconds>(tEnd - Clock::now()).count();
    pollfd pfd = {m_fd, POLLIN, 0};
    const int nReady = ::poll(&pfd, 1, static_cast<int>(qMax<qint64>(nLeft, 0)));
    if (nReady < 0 && errno == EINTR)
      continue;
    if (nReady <= 0)
      return false;
    // A hang-up or error wakes poll too; FIONREAD tells bytes from a lost device.
    if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))
      return BytesWaiting() > 0;
    return (pfd.revents & POLLIN) != 0;
  }
}

qint64 CSerialPort::Read(char* pData, qint64 nMax)
{
  if (!m_bOpen || nMax <= 0)
    return 0;
  if (m_fd < 0)
    return -1;
  const ssize_t nRead = ::read(m_fd, pData, static_cast<size_t>(nMax));
  if (nRead < 0) {
    if (IsTransient(errno))
      return 0;
    LoseDevice(errno);
    return -1;
  }
  m_trace.Bytes('<', pData, nRead);
  return nRead;
}

bool CSerialPort::Write(const char* pData, qint64 nCount)
{
  if (!m_bOpen || !EnsureDevice())
    return false;
  const bool bManual = m_nDirection == DIRECTION_MANUAL_RTS;
  if (bManual)
    SetRts(true);
  m_trace.Bytes('>', pData, nCount);
  const bool bWritten = WriteAll(pData, nCount);
  if (m_fd >= 0)
    WaitTransmitterEmpty();
  if (bManual && m_fd >= 0)
    SetRts(false);
  return bWritten;
}

bool CSerialPort::WriteAll(const char* pData, qint64 nCount)
{
  // The driver takes the bytes at line speed; allow ten times the time they need on the wire, and
  // a second for a driver that is slow to start, before a stuck device counts as failed.
  const qint64 nLimitMs = 1000 + nCount * 12 * 10 * 1000 / qMax<quint32>(m_settings.m_nBaudRate, 1);
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLimitMs);
  qint64 nDone = 0;
  while (nDone < nCount) {
    const ssize_t nWritten = ::write(m_fd, pData + nDone, static_cast<size_t>(nCount - nDone));
    if (nWritten > 0) {
      nDone += nWritten;
      continue;
    }
    if (nWritten < 0 && !IsTransient(errno)) {
      LoseDevice(errno);
      return false;
    }
    const auto nLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now())
            .count();
    if (nLeft <= 0)
      return false;
    pollfd pfd = {m_fd, POLLOUT, 0};
    ::poll(&pfd, 1, static_cast<int>(nLeft));
  }
  return true;
}

void CSerialPort::WaitTransmitterEmpty()
{
  // TCSBRK with a non-zero argument is tcdrain: it returns once the driver's buffer is empty.
  ::ioctl(m_fd, TCSBRK, 1);
  if (!m_bLsrSupported)
    return;
  // The UART may still shift out its last character; RTS must stay up until it has.
  const auto tEnd = std::chrono::steady_clock::now() + PORT_TEMT_LIMIT;
  while (std::chrono::steady_clock::now() < tEnd) {
    unsigned int nLsr = 0;
    if (::ioctl(m_fd, TIOCSERGETLSR, &nLsr) != 0) {
      m_bLsrSupported = false;
      return;
    }
    if (nLsr & TIOCSER_TEMT)
      return;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void CSerialPort::SetRts(bool bHigh)
{
  int nRts = TIOCM_RTS;
  if (::ioctl(m_fd, bHigh ? TIOCMBIS : TIOCMBIC, &nRts) != 0 && IsUnsupported(errno))
    m_nDirection = DIRECTION_NONE;
}
