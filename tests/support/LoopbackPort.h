#pragma once

// A TCP port on 127.0.0.1 that nothing listens on now: bound once to learn a free number, then let
// go. Another program may take it before the caller does; callers that bind it retry. Tests alone.

#include <QFile>
#include <QList>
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

// True when a socket of this machine listens on 127.0.0.1:nPort, as the kernel's socket table
// says: a server is seen ready without a probing connection.
inline bool IsLoopbackListening(quint16 nPort)
{
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly))
    return false;
  const QByteArray local = "0100007F:" + QByteArray::number(nPort, 16).toUpper().rightJustified(4, '0');
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // Field 1 is the local address, field 3 the state; 0A is LISTEN.
    if (fields.size() > 3 && fields.at(1) == local && fields.at(3) == "0A")
      return true;
  }
  return false;
}
