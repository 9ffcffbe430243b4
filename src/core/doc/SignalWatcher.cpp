#include "core/doc/SignalWatcher.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The one place an asynchronous signal handler can reach; set only while a watcher exists.
volatile sig_atomic_t g_fdSignalWrite = -1;

} // namespace

CSignalWatcher::CSignalWatcher(std::initializer_list<int> signalNumbers, QObject* pParent) : QObject(pParent)
{
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    return;
  m_fdRead = fds[0];
  m_fdWrite = fds[1];
  // A burst of signals must never block the handler, so the writing end does not block.
  ::fcntl(m_fdWrite, F_SETFL, ::fcntl(m_fdWrite, F_GETFL) | O_NONBLOCK);
  g_fdSignalWrite = m_fdWrite;

  m_pNotifier = new QSocketNotifier(m_fdRead, QSocketNotifier::Read, this);
  connect(m_pNotifier, &QSocketNotifier::activated, this, &CSignalWatcher::OnReadable);

  struct sigaction action = {};
  action.sa_handler = &CSignalWatcher::OnSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume, so the line worker's reads and sleeps are not cut short.
  action.sa_flags = SA_RESTART;
  m_bValid = true;
  for (const int nSignal : signalNumbers) {
    CSaved saved = {nSignal, {}};
    if (::sigaction(nSignal, &action, &saved.m_action) != 0) {
      m_bValid = false;
      continue;
    }
    m_saved << saved;
  }
}

CSignalWatcher::~CSignalWatcher()
{
  for (const CSaved& saved : std::as_const(m_saved))
    ::sigaction(saved.m_nSignal, &saved.m_action, nullptr);
  g_fdSignalWrite = -1;
  delete m_pNotifier;
  if (m_fdRead >= 0)
    ::close(m_fdRead);
  if (m_fdWrite >= 0)
    ::close(m_fdWrite);
}

void CSignalWatcher::OnSignal(int nSignal)
{
  const int nSavedErrno = errno;
  const int fd = g_fdSignalWrite;
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(nSignal);
    [[maybe_unused]] const ssize_t nWritten = ::write(fd, &byte, 1);
  }
  errno = nSavedErrno;
}

void CSignalWatcher::OnReadable()
{
  unsigned char byte = 0;
  if (::read(m_fdRead, &byte, 1) == 1)
    emit Stopped(byte);
}
