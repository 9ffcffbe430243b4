#pragma once

// minicom on a terminal of its own: a pseudo-terminal whose slave is minicom's controlling
// terminal, so that it runs as at a user's desk, and whose master the test reads as the screen.
// It runs with a home folder of the test's (no ~/.minirc.dfl) and without its configuration menu.
// Header-only, used by tests alone.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class CMinicomTerminal
{
public:
  CMinicomTerminal() = default;
  CMinicomTerminal(const CMinicomTerminal&) = delete;
  CMinicomTerminal& operator=(const CMinicomTerminal&) = delete;
  ~CMinicomTerminal() { Kill(); }

  // Starts strMinicom on strDevice. Without -o: minicom skips its lock file check with it.
  bool Start(const QString& strMinicom, const QString& strDevice, const QString& strHome)
  {
    std::vector<std::string> args = {strMinicom.toStdString(), "-D", strDevice.toStdString(), "-c", "off"};
    std::vector<std::string> env = {"HOME=" + strHome.toStdString(), "TERM=vt100", "LANG=C"};
    for (char** pVar = environ; *pVar != nullptr; ++pVar) {
      const std::string strVar(*pVar);
      if (strVar.rfind("HOME=", 0) != 0 && strVar.rfind("TERM=", 0) != 0 && strVar.rfind("LANG=", 0) != 0 &&
          strVar.rfind("LC_", 0) != 0)
        env.push_back(strVar);
    }
    std::vector<char*> argv;
    for (std::string& strArg : args)
      argv.push_back(strArg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& strVar : env)
      envp.push_back(strVar.data());
    envp.push_back(nullptr);
    winsize size = {};
    size.ws_row = 24;
    size.ws_col = 80;
    m_pid = ::forkpty(&m_fd, nullptr, nullptr, &size);
    if (m_pid == 0) {
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (m_pid < 0)
      return false;
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    return true;
  }

  qint64 Pid() const { return m_pid; }
  // Everything minicom has written to its terminal so far.
  QByteArray Screen() const { return m_screen; }

  // Reads the terminal until its text holds one of texts or nTimeoutMs have passed; the text seen,
  // or an empty one.
  QByteArray WaitForText(const QList<QByteArray>& texts, int nTimeoutMs)
  {
    QDeadlineTimer deadline(nTimeoutMs);
    for (;;) {
      for (const QByteArray& text : texts)
        if (m_screen.contains(text))
          return text;
      if (deadline.hasExpired() || !ReadSome(deadline))
        return {};
    }
  }

  // Waits for minicom to end by itself; false when it still runs after nTimeoutMs.
  bool WaitForExit(int nTimeoutMs)
  {
    QDeadlineTimer deadline(nTimeoutMs);
    while (m_pid > 0) {
      if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        m_pid = -1;
      else if (deadline.hasExpired())
        return false;
      else if (!ReadSome(QDeadlineTimer(50)))
        ::poll(nullptr, 0, 20);
    }
    return true;
  }

  // Ends minicom as a user does, with Ctrl-A Q and a Yes to "Leave without reset?": it gives its
  // lock back.
  bool Quit(int nTimeoutMs)
  {
    if (!Type("\x01q") || WaitForText({QByteArray("Leave without reset?")}, nTimeoutMs).isEmpty() ||
        !Type("\r"))
      return false;
    return WaitForExit(nTimeoutMs);
  }

  // Ends minicom at once, leaving its lock behind as a crash would.
  void Kill()
  {
    if (m_pid > 0) {
      ::kill(static_cast<pid_t>(m_pid), SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      m_pid = -1;
    }
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = -1;
  }

private:
  bool Type(const QByteArray& keys)
  {
    return m_fd >= 0 && ::write(m_fd, keys.constData(), static_cast<size_t>(keys.size())) == keys.size();
  }

  // One read of what has arrived, waiting until deadline; false when the terminal has closed.
  bool ReadSome(const QDeadlineTimer& deadline)
  {
    if (m_fd < 0)
      return false;
    pollfd pfd = {m_fd, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(qMax<qint64>(deadline.remainingTime(), 0))) <= 0)
      return true;
    char buffer[4096];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n > 0)
      m_screen.append(buffer, n);
    // EIO: minicom has ended and closed the terminal.
    return n > 0 || errno == EAGAIN || errno == EINTR;
  }

  pid_t m_pid = -1;
  int m_fd = -1;
  QByteArray m_screen;
};
