#pragma once

// The far end of a pseudo-terminal for line tests that need exact bytes on the wire: the test
// writes what a device would send and reads what the line sent. Header-only, used by tests alone.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <thread>
#include <unistd.h>

class CPtyPeer
{
public:
  // For each line received (up to and including its LF), the bytes to send back; empty for none.
  using Responder = std::function<QByteArray(const QByteArray& line)>;

  CPtyPeer()
  {
    m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd >= 0 && (::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0)) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  CPtyPeer(const CPtyPeer&) = delete;
  CPtyPeer& operator=(const CPtyPeer&) = delete;
  ~CPtyPeer() { Close(); }

  bool IsOpen() const { return m_fd >= 0; }
  // The master's descriptor, for reading the settings the line gave the slave.
  int MasterFd() const { return m_fd; }
  QString SlavePath() const { return m_fd >= 0 ? QString::fromLocal8Bit(::ptsname(m_fd)) : QString(); }

  bool Write(const QByteArray& bytes)
  {
    return m_fd >= 0 && ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  }

  // What the line sent, collected until it holds nLines line feeds or nTimeoutMs have passed.
  QByteArray ReadLines(int nLines, int nTimeoutMs)
  {
    QByteArray received;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (received.count('\n') < nLines && std::chrono::steady_clock::now() < tEnd)
      received += ReadSome(20);
    return received;
  }

  // Answers every line on a thread of its own until Close.
  void StartResponder(Responder fnRespond)
  {
    m_bStop = false;
    m_responder = std::thread([this, fnRespond = std::move(fnRespond)] {
      QByteArray line;
      while (!m_bStop) {
        for (char c : ReadSome(10)) {
          line += c;
          if (c != '\n')
            continue;
          const QByteArray reply = fnRespond(line);
          line.clear();
          if (!reply.isEmpty())
            Write(reply);
        }
      }
    });
  }

  // Stops the responder and closes the master: the line sees its device vanish.
  void Close()
  {
    m_bStop = true;
    if (m_responder.joinable())
      m_responder.join();
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = -1;
  }

private:
  QByteArray ReadSome(int nWaitMs)
  {
    pollfd pfd = {m_fd, POLLIN, 0};
    if (::poll(&pfd, 1, nWaitMs) <= 0 || !(pfd.revents & POLLIN))
      return {};
    char buffer[256];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
  }

  int m_fd = -1;
  std::atomic<bool> m_bStop{false};
  std::thread m_responder;
};
