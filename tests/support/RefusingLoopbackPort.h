#pragma once

// A TCP port on 127.0.0.1 that refuses every connection for as long as the object lives: bound
// and never listening, so that no other program can start listening on it meanwhile, as one may
// on a number that was only found free. Tests alone.

#include <QtGlobal>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class CRefusingLoopbackPort
{
public:
  CRefusingLoopbackPort()
  {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof address;
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
      m_nPort = ntohs(address.sin_port);
  }
  ~CRefusingLoopbackPort()
  {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  CRefusingLoopbackPort(const CRefusingLoopbackPort&) = delete;
  CRefusingLoopbackPort& operator=(const CRefusingLoopbackPort&) = delete;

  // The port's number; 0 when no port could be had.
  quint16 Port() const { return m_nPort; }

private:
  int m_fd = -1;
  quint16 m_nPort = 0;
};
