#pragma once

// The simulated line offered as a raw TCP server on the loopback address, as a serial device
// server offers a real one: each byte a client sends goes to the pty unchanged, and each byte of
// the bus goes back. One client at a time; a new connection replaces the old one, so a client that
// vanished without closing never locks others out. Its own thread carries the bytes.

#include <QString>
#include <atomic>
#include <thread>

class CSimTcpRelay
{
public:
  CSimTcpRelay() = default;
  ~CSimTcpRelay();
  CSimTcpRelay(const CSimTcpRelay&) = delete;
  CSimTcpRelay& operator=(const CSimTcpRelay&) = delete;

  // Listens on 127.0.0.1:nPort (0: a free port) and relays every client to the pty slave at
  // strSlavePath, opened anew for each client; false when the port cannot be bound.
  bool Listen(quint16 nPort, const QString& strSlavePath);
  // Drops the client and stops listening; harmless when not listening.
  void Close();
  // The port listened on; 0 when not listening.
  quint16 Port() const { return m_nPort; }

private:
  void Run();
  void Accept();
  void DropClient();
  // Moves what nFromFd holds to nToFd; false when either end has gone.
  bool Pass(int nFromFd, int nToFd, bool bToSocket);

  QString m_strSlavePath;
  int m_nListenFd = -1;
  int m_nClientFd = -1;
  int m_nSlaveFd = -1;
  int m_anWake[2] = {-1, -1};
  std::atomic<bool> m_bStop{false};
  quint16 m_nPort = 0;
  std::thread m_thread;
};
