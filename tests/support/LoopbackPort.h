#pragma once

// A TCP port on 127.0.0.1 that nothing listens on now: bound once to learn a free number, then let
// go. Another program may take it before the caller does; callers that bind it retry. Tests alone.

#include <QtGlobal>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline quint16 FreeLoopbackPort()
{
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t nLength = sizeof address;
  const bool bBound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &nLength) == 0;
  if (fd >= 0)
    ::close(fd);
  return bBound ? ntohs(address.sin_port) : 0;
}
