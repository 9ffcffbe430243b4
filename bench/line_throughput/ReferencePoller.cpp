/*
 * Drives a serial device through one non-blocking descriptor, which Open configures and the
 * destructor closes, so Open must succeed before Exchange. Exchange writes and drains a request,
 * then gathers the answer through ReadSome, where poll does the waiting.
 */
#include "bench/line_throughput/ReferencePoller.h"

#include <QFile>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

CReferencePoller::~CReferencePoller()
{
  if (m_fd >= 0)
    ::close(m_fd);
}

bool CReferencePoller::Open(const QString& strPath)
{
  m_fd = ::open(QFile::encodeName(strPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (m_fd < 0)
    return false;
  termios tio = {};
  if (::tcgetattr(m_fd, &tio) != 0)
    return false;
  ::cfmakeraw(&tio);
  // Ignore the modem control lines, so a missing carrier does not matter, and enable the receiver.
  tio.c_cflag |= CLOCAL | CREAD;
  ::cfsetspeed(&tio, B9600);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  return ::tcsetattr(m_fd, TCSANOW, &tio) == 0 && ::tcflush(m_fd, TCIOFLUSH) == 0;
}

bool CReferencePoller::ReadSome(QByteArray& received, int nMs)
{
  pollfd pfd = {m_fd, POLLIN, 0};
  if (::poll(&pfd, 1, nMs) <= 0)
    return false;
  char buffer[256];
  const ssize_t nRead = ::read(m_fd, buffer, sizeof buffer);
  if (nRead <= 0)
    return false;
  received.append(buffer, nRead);
  return true;
}

QByteArray CReferencePoller::Exchange(const QByteArray& request, int nReplyTimeoutMs)
{
  const QByteArray bytes = request + "\r\n";
  // A short or failed write returns empty at once, just as silence does after the timeout.
  if (::write(m_fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
    return {};
  ::tcdrain(m_fd);
  QByteArray received;
  if (!ReadSome(received, nReplyTimeoutMs))
    return received;
  // Once an answer has begun, a pause as long as the reply timeout ends it too.
  while (!received.endsWith("\r\n") && ReadSome(received, nReplyTimeoutMs)) {
  }
  // Without a closing CR LF this is a partial answer.
  return received;
}
