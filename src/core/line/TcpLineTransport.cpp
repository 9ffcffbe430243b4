#include "core/line/TcpLineTransport.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds TCP_RECONNECT_INTERVAL(1000);
// A write that the server does not take within this time counts as a lost connection.
constexpr int TCP_WRITE_LIMIT_MS = 5000;
// Keepalive probes after 5 s of silence, every 2 s, 3 unanswered: a server that vanished without
// closing (power cut, cable pulled) is noticed within about 11 s even on an idle line.
constexpr int TCP_KEEPALIVE_IDLE_S = 5;
constexpr int TCP_KEEPALIVE_INTERVAL_S = 2;
constexpr int TCP_KEEPALIVE_COUNT = 3;

QString ErrorText(int nError)
{
  return QString::fromLocal8Bit(std::strerror(nError));
}

int MsLeft(std::chrono::steady_clock::time_point tEnd)
{
  const auto nLeft =
      std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - std::chrono::steady_clock::now()).count();
  return static_cast<int>(qMax<qint64>(nLeft, 0));
}

} // namespace

CTcpLineTransport::CTcpLineTransport() : m_fd(-1), m_bOpen(false) {}

CTcpLineTransport::~CTcpLineTransport()
{
  Close();
}

bool CTcpLineTransport::Open(const CPortSettings& settings)
{
  Close();
  m_settings = settings;
  m_strError.clear();
  m_url = CPortUrl::Parse(settings.m_strDevice);
  m_trace.SetDevice(settings.m_strDevice);
  if (!m_url.IsNetwork() || !m_url.IsValid()) {
    // A parse error names the port already.
    if (m_url.IsValid())
      SetError(ErrorText(EINVAL));
    else
      m_strError = m_url.GetError();
    return false;
  }
  if (!Connect())
    return false;
  m_bOpen = true;
  return true;
}

bool CTcpLineTransport::Connect()
{
  m_tLastAttempt = std::chrono::steady_clock::now();
  const auto tEnd = m_tLastAttempt + std::chrono::milliseconds(TCP_CONNECT_TIMEOUT_MS);
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  // No AI_ADDRCONFIG: it would drop [::1] on a machine whose only IPv6 address is the loopback.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* pList = nullptr;
  const int nLookup = ::getaddrinfo(m_url.GetHost().toUtf8().constData(),
                                    QByteArray::number(m_url.GetPort()).constData(), &hints, &pList);
  if (nLookup != 0) {
    SetError(QString::fromLocal8Bit(::gai_strerror(nLookup)));
    return false;
  }
  // Every address of the name is tried in turn within the one time limit.
  for (const addrinfo* pAddress = pList; pAddress && m_fd < 0; pAddress = pAddress->ai_next)
    m_fd = ConnectTo(pAddress, tEnd);
  ::freeaddrinfo(pList);
  if (m_fd < 0)
    return false;
  SetSocketOptions();
  m_rxData.clear();
  m_strError.clear();
  m_trace.Note(QStringLiteral("connected"));
  if (!StartSession()) {
    // A server that cannot give the port (ser2net with the device in use) hangs up right here.
    SetError(m_strLost);
    CloseSocket();
    return false;
  }
  // Whatever the server had before the session was set up belongs to nobody.
  m_rxData.clear();
  m_bSessionUp = true;
  return true;
}

int CTcpLineTransport::ConnectTo(const addrinfo* pAddress, std::chrono::steady_clock::time_point tEnd)
{
  const int fd = ::socket(pAddress->ai_family, pAddress->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          pAddress->ai_protocol);
  if (fd < 0) {
    SetError(ErrorText(errno));
    return -1;
  }
  // Non-blocking, so that an address that never answers costs at most the time limit.
  if (::connect(fd, pAddress->ai_addr, pAddress->ai_addrlen) != 0 && errno != EINPROGRESS) {
    SetError(ErrorText(errno));
    ::close(fd);
    return -1;
  }
  pollfd pfd = {fd, POLLOUT, 0};
  int nReady = 0;
  do
    nReady = ::poll(&pfd, 1, MsLeft(tEnd));
  while (nReady < 0 && errno == EINTR);
  int nError = 0;
  socklen_t nLength = sizeof nError;
  if (nReady == 0)
    nError = ETIMEDOUT;
  else if (nReady < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &nError, &nLength) != 0)
    nError = errno;
  if (nError != 0) {
    SetError(ErrorText(nError));
    ::close(fd);
    return -1;
  }
  return fd;
}

void CTcpLineTransport::SetSocketOptions()
{
  const int nOn = 1;
  // A request is a few bytes that must leave at once, not wait for more to fill a segment.
  ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof nOn);
  ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &nOn, sizeof nOn);
  ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPIDLE, &TCP_KEEPALIVE_IDLE_S, sizeof TCP_KEEPALIVE_IDLE_S);
  ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPINTVL, &TCP_KEEPALIVE_INTERVAL_S, sizeof TCP_KEEPALIVE_INTERVAL_S);
  ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPCNT, &TCP_KEEPALIVE_COUNT, sizeof TCP_KEEPALIVE_COUNT);
  // Sent bytes that the server never acknowledges fail the connection too, not only silence.
  const unsigned int nUserTimeoutMs = TCP_WRITE_LIMIT_MS * 2;
  ::setsockopt(m_fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &nUserTimeoutMs, sizeof nUserTimeoutMs);
}

void CTcpLineTransport::Close()
{
  if (m_bOpen)
    m_trace.Note(QStringLiteral("closed"));
  CloseSocket();
  m_bOpen = false;
  m_rxData.clear();
}

void CTcpLineTransport::CloseSocket()
{
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = -1;
  m_bSessionUp = false;
}

void CTcpLineTransport::LoseConnection(const QString& strWhy)
{
  m_trace.Note(QStringLiteral("connection lost: %1").arg(strWhy));
  m_strLost = strWhy;
  // A connection that drops while its session is still being set up was never the line's.
  if (m_bSessionUp)
    Notify(LINE_NOTICE_LOST);
  CloseSocket();
}

void CTcpLineTransport::SetError(const QString& strReason)
{
  m_strError = QStringLiteral("%1: %2").arg(m_settings.m_strDevice, strReason);
  m_trace.Note(strReason);
}

bool CTcpLineTransport::EnsureConnected()
{
  if (!m_bOpen)
    return false;
  if (m_fd >= 0)
    return true;
  if (std::chrono::steady_clock::now() - m_tLastAttempt < TCP_RECONNECT_INTERVAL || !Connect())
    return false;
  Notify(LINE_NOTICE_REOPENED);
  return true;
}

bool CTcpLineTransport::Drain()
{
  char buffer[4096];
  while (m_fd >= 0) {
    const ssize_t nRead = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (nRead > 0) {
      // Acknowledged at once, not after the delayed-ACK wait: a server that holds small segments
      // back until the last one is acknowledged (Nagle) would otherwise cut a reply in two, with
      // up to 40 ms between the parts. The kernel clears the flag again, so it is set each time.
      const int nOn = 1;
      ::setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &nOn, sizeof nOn);
      Receive(buffer, nRead);
      continue;
    }
    if (nRead == 0) {
      LoseConnection(QStringLiteral("closed by the server"));
      return false;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK)
      return true;
    if (errno != EINTR) {
      LoseConnection(ErrorText(errno));
      return false;
    }
  }
  return false;
}

bool CTcpLineTransport::ReceiveWithin(int nTimeoutMs)
{
  if (m_fd < 0)
    return false;
  pollfd pfd = {m_fd, POLLIN, 0};
  if (::poll(&pfd, 1, nTimeoutMs) < 0 && errno != EINTR) {
    LoseConnection(ErrorText(errno));
    return false;
  }
  return Drain();
}

qint64 CTcpLineTransport::BytesWaiting()
{
  if (!m_bOpen)
    return 0;
  // Bytes that came before a loss are still handed out; the loss shows on the next call.
  if (EnsureConnected())
    Drain();
  if (!m_rxData.isEmpty())
    return m_rxData.size();
  return m_fd < 0 ? -1 : 0;
}

bool CTcpLineTransport::WaitReadable(int nTimeoutMs)
{
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(nTimeoutMs, 0));
  while (m_bOpen && EnsureConnected()) {
    if (!m_rxData.isEmpty())
      return true;
    pollfd pfd = {m_fd, POLLIN, 0};
    const int nReady = ::poll(&pfd, 1, MsLeft(tEnd));
    if (nReady < 0 && errno == EINTR)
      continue;
    if (nReady <= 0)
      return false;
    // A hang-up wakes poll too; receiving tells bytes from a lost connection.
    if (!Drain())
      return !m_rxData.isEmpty();
  }
  return false;
}

qint64 CTcpLineTransport::Read(char* pData, qint64 nMax)
{
  if (!m_bOpen || nMax <= 0)
    return 0;
  if (m_rxData.isEmpty() && (m_fd < 0 || !Drain()) && m_rxData.isEmpty())
    return -1;
  const qint64 nTaken = qMin<qint64>(nMax, m_rxData.size());
  std::memcpy(pData, m_rxData.constData(), static_cast<size_t>(nTaken));
  m_rxData.remove(0, nTaken);
  m_trace.Bytes('<', pData, nTaken);
  return nTaken;
}

bool CTcpLineTransport::Write(const char* pData, qint64 nCount)
{
  if (!m_bOpen || !EnsureConnected())
    return false;
  m_trace.Bytes('>', pData, nCount);
  return SendWire(Encode(pData, nCount));
}

bool CTcpLineTransport::SendWire(const QByteArray& bytes)
{
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(TCP_WRITE_LIMIT_MS);
  qsizetype nDone = 0;
  while (nDone < bytes.size()) {
    if (m_fd < 0)
      return false;
    // MSG_NOSIGNAL: a server gone away is an error to report, not a signal that ends the program.
    const ssize_t nSent =
        ::send(m_fd, bytes.constData() + nDone, static_cast<size_t>(bytes.size() - nDone), MSG_NOSIGNAL);
    if (nSent > 0) {
      nDone += nSent;
      continue;
    }
    if (nSent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      LoseConnection(ErrorText(errno));
      return false;
    }
    const int nLeft = MsLeft(tEnd);
    if (nLeft == 0) {
      LoseConnection(ErrorText(ETIMEDOUT));
      return false;
    }
    pollfd pfd = {m_fd, POLLOUT, 0};
    ::poll(&pfd, 1, nLeft);
  }
  return true;
}

void CTcpLineTransport::Receive(const char* pData, qint64 nCount)
{
  m_rxData.append(pData, nCount);
}

QByteArray CTcpLineTransport::Encode(const char* pData, qint64 nCount) const
{
  return QByteArray(pData, nCount);
}
