/*
 * Carries bytes between one TCP client and the slave side of a pseudo-terminal on a thread of its
 * own. Listen sets up the socket and a wake pipe and then starts Run, which polls both together
 * with the client and the slave. Accept opens the slave for each client, Pass moves one buffer in
 * either direction, and a failure on either side drops both descriptors. While the thread runs,
 * the client and slave descriptors belong to it, so Close wakes and joins it before closing
 * anything.
 */
#include "sim/SimTcpRelay.h"

#include <QFile>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A peer that takes nothing for this long is treated as gone.
constexpr int SIM_RELAY_WRITE_LIMIT_MS = 1000;

void CloseFd(int& nFd)
{
  if (nFd >= 0)
    ::close(nFd);
  nFd = -1;
}

// MSG_NOSIGNAL on the socket: a client gone away ends its connection, not the program.
ssize_t WriteSome(int nFd, const char* pData, size_t nCount, bool bSocket)
{
  return bSocket ? ::send(nFd, pData, nCount, MSG_NOSIGNAL) : ::write(nFd, pData, nCount);
}

// The descriptors are non-blocking, so a partial or refused write waits in poll for room and then
// goes on from nDone. The time limit applies to each wait, not to the whole buffer.
bool WriteAll(int nFd, const char* pData, ssize_t nCount, bool bSocket)
{
  ssize_t nDone = 0;
  while (nDone < nCount) {
    const ssize_t nWritten = WriteSome(nFd, pData + nDone, size_t(nCount - nDone), bSocket);
    if (nWritten > 0) {
      nDone += nWritten;
      continue;
    }
    if (nWritten < 0 && errno != EAGAIN && errno != EINTR)
      return false;
    pollfd pfd = {nFd, POLLOUT, 0};
    if (::poll(&pfd, 1, SIM_RELAY_WRITE_LIMIT_MS) == 0)
      return false;
  }
  return true;
}

} // namespace

CSimTcpRelay::~CSimTcpRelay()
{
  Close();
}

bool CSimTcpRelay::Listen(quint16 nPort, const QString& strSlavePath)
{
  Close();
  m_strSlavePath = strSlavePath;
  m_nListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_nListenFd < 0)
    return false;
  const int nOn = 1;
  // A restarted simulator gets its port back at once, as a device server after a reboot does.
  ::setsockopt(m_nListenFd, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  // The loopback address only: the simulator is never reachable from another machine.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(nPort);
  socklen_t nLength = sizeof address;
  // getsockname reads back the bound address, since with port 0 the system picks the number.
  if (::bind(m_nListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_nListenFd, 4) != 0 ||
      ::getsockname(m_nListenFd, reinterpret_cast<sockaddr*>(&address), &nLength) != 0 ||
      ::pipe2(m_anWake, O_CLOEXEC | O_NONBLOCK) != 0) {
    Close();
    return false;
  }
  m_nPort = ntohs(address.sin_port);
  // Cleared before the thread starts, or Run would end at once after an earlier Close.
  m_bStop = false;
  m_thread = std::thread(&CSimTcpRelay::Run, this);
  return true;
}

void CSimTcpRelay::Close()
{
  if (m_thread.joinable()) {
    m_bStop = true;
    // The byte's value does not matter: Run never reads it, it only makes poll return so that
    // m_bStop is seen.
    const char cWake = 0;
    [[maybe_unused]] const ssize_t nWritten = ::write(m_anWake[1], &cWake, 1);
    m_thread.join();
  }
  DropClient();
  CloseFd(m_nListenFd);
  CloseFd(m_anWake[0]);
  CloseFd(m_anWake[1]);
  m_nPort = 0;
}

void CSimTcpRelay::Run()
{
  while (!m_bStop) {
    pollfd fds[4] = {{m_anWake[0], POLLIN, 0},
                     {m_nListenFd, POLLIN, 0},
                     {m_nClientFd, POLLIN, 0},
                     {m_nSlaveFd, POLLIN, 0}};
    // Negative descriptors are skipped by poll.
    if (::poll(fds, 4, -1) < 0 && errno != EINTR)
      break;
    if (m_bStop)
      break;
    // At most one event is handled per round, because Accept and DropClient change the descriptors
    // the other results refer to. Unhandled events are still pending and show up in the next poll.
    if (fds[1].revents & POLLIN)
      Accept();
    else if (m_nClientFd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) &&
             !Pass(m_nClientFd, m_nSlaveFd, false))
      DropClient();
    else if (m_nClientFd >= 0 && (fds[3].revents & (POLLIN | POLLHUP | POLLERR)) &&
             !Pass(m_nSlaveFd, m_nClientFd, true))
      DropClient();
  }
}

void CSimTcpRelay::Accept()
{
  const int nFd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (nFd < 0)
    return;
  // The old client goes only once a new one has really been accepted.
  DropClient();
  m_nClientFd = nFd;
  const int nOn = 1;
  ::setsockopt(m_nClientFd, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
  m_nSlaveFd =
      ::open(QFile::encodeName(m_strSlavePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (m_nSlaveFd < 0) {
    DropClient();
    return;
  }
  // Replies nobody was connected to hear belong to nobody.
  ::tcflush(m_nSlaveFd, TCIOFLUSH);
}

void CSimTcpRelay::DropClient()
{
  CloseFd(m_nClientFd);
  CloseFd(m_nSlaveFd);
}

bool CSimTcpRelay::Pass(int nFromFd, int nToFd, bool bToSocket)
{
  char buffer[4096];
  const ssize_t nRead = ::read(nFromFd, buffer, sizeof buffer);
  if (nRead == 0)
    return false;
  // Nothing to read just now is no failure; other errors, such as EIO from a slave whose master
  // has closed, end the connection.
  if (nRead < 0)
    return errno == EAGAIN || errno == EINTR;
  return WriteAll(nToFd, buffer, nRead, bToSocket);
}
