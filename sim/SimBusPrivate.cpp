#include "sim/SimBusPrivate.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr char SIM_SOH = '\x01';
// A line longer than this is garbage; the rest of it up to its LF is skipped.
constexpr qsizetype SIM_MAX_LINE = 256;
// The log keeps this many requests; older ones are dropped so a bus can run for weeks.
constexpr std::size_t SIM_MAX_LOG = 65536;
// Transmissions waiting for a line that nobody reads are dropped beyond this many.
constexpr std::size_t SIM_MAX_PENDING = 256;
// How often a lost device or a full line is tried again.
constexpr auto SIM_RETRY = std::chrono::milliseconds(500);
constexpr auto SIM_BLOCKED_RETRY = std::chrono::milliseconds(5);
// A pseudo-terminal that takes nothing for this long is full, its client not reading.
constexpr auto SIM_UNREAD_LINE = std::chrono::seconds(1);
constexpr auto SIM_IDLE = std::chrono::seconds(1);

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

} // namespace

CSimBusPrivate::CSimBusPrivate() : m_random(std::random_device{}())
{
  if (::pipe2(m_anWake, O_NONBLOCK | O_CLOEXEC) != 0)
    m_anWake[0] = m_anWake[1] = -1;
}

CSimBusPrivate::~CSimBusPrivate()
{
  Stop();
  for (int nFd : m_anWake) {
    if (nFd >= 0)
      ::close(nFd);
  }
}

void CSimBusPrivate::Start()
{
  if (m_thread.joinable())
    return;
  {
    std::lock_guard lock(m_mutex);
    m_bStop = false;
  }
  m_thread = std::thread(&CSimBusPrivate::Run, this);
}

void CSimBusPrivate::Stop()
{
  if (!m_thread.joinable())
    return;
  {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
    Wake();
  }
  m_thread.join();
}

void CSimBusPrivate::Shutdown()
{
  Stop();
  std::lock_guard lock(m_mutex);
  m_port.Forget();
  DropTransmissions();
  m_bHungUp = false;
}

void CSimBusPrivate::Wake()
{
  if (m_anWake[1] >= 0) {
    const char cByte = 0;
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t nWritten = ::write(m_anWake[1], &cByte, 1);
  }
}

void CSimBusPrivate::DropTransmissions()
{
  for (const CSimTransmission& transmission : m_out)
    MarkDone(transmission.m_nSeq);
  m_out.clear();
  m_bRefusing = false;
}

void CSimBusPrivate::Run()
{
  std::unique_lock lock(m_mutex);
  while (!m_bStop) {
    const Clock::time_point tNow = Clock::now();
    const Clock::time_point tNext = Service(tNow);
    const int nFd = m_port.Fd();
    lock.unlock();

    pollfd fds[2] = {{m_anWake[0], POLLIN, 0}, {nFd, POLLIN, 0}};
    // Nanoseconds rather than poll's milliseconds: paced bytes leave when their bit time is up,
    // not up to a millisecond later.
    const auto wait =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(tNext - tNow, Clock::duration::zero()));
    const timespec timeout = {static_cast<time_t>(wait.count() / 1000000000),
                              static_cast<long>(wait.count() % 1000000000)};
    ::ppoll(fds, nFd >= 0 ? 2 : 1, &timeout, nullptr);
    if (fds[0].revents & POLLIN) {
      char buffer[64];
      while (::read(m_anWake[0], buffer, sizeof buffer) > 0) {
      }
    }

    lock.lock();
    if (nFd < 0 || nFd != m_port.Fd() || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
      continue;
    const QByteArray bytes = m_port.Read();
    if (!bytes.isEmpty()) {
      Feed(bytes, Clock::now());
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
      // The device went away (an adapter pulled out): try to get it back now and then.
      m_port.Close();
      DropTransmissions();
      m_bHungUp = true;
      m_tReopen = Clock::now() + SIM_RETRY;
    }
  }
}

CSimBusPrivate::Clock::time_point CSimBusPrivate::Service(Clock::time_point tNow)
{
  Clock::time_point tNext = tNow + SIM_IDLE;
  if (m_bHungUp) {
    if (tNow >= m_tReopen) {
      if (m_port.Reopen())
        m_bHungUp = false;
      else
        m_tReopen = tNow + SIM_RETRY;
    }
    if (m_bHungUp)
      return std::min(tNext, m_tReopen);
  }
  for (int nAddress = 1; nAddress <= SIM_MAX_ADDRESS; ++nAddress) {
    CSimIndicator* pIndicator = m_apIndicators[nAddress].get();
    if (!pIndicator)
      continue;
    if (CSimScenario* pScenario = m_apScenarios[nAddress].get()) {
      pScenario->Step(*pIndicator, m_random, tNow);
      tNext = std::min(tNext, pScenario->NextChange());
    }
    const CSimFaults& faults = pIndicator->m_faults;
    const auto sinceSet =
        std::chrono::duration_cast<std::chrono::milliseconds>(tNow - pIndicator->m_tFaultsSet);
    if (faults.m_nUnsolicitedMs > 0 && !faults.IsSilentAt(sinceSet)) {
      if (tNow >= pIndicator->m_tNextUnsolicited) {
        Schedule({tNow, faults.m_unsolicitedLine, -1, 0, false, {}});
        pIndicator->m_tNextUnsolicited = tNow + std::chrono::milliseconds(faults.m_nUnsolicitedMs);
      }
      tNext = std::min(tNext, pIndicator->m_tNextUnsolicited);
    }
  }
  Transmit(tNow, tNext);
  return tNext;
}

void CSimBusPrivate::Transmit(Clock::time_point tNow, Clock::time_point& tNext)
{
  while (!m_out.empty()) {
    CSimTransmission& transmission = m_out.front();
    if (transmission.m_tStart > tNow) {
      tNext = std::min(tNext, transmission.m_tStart);
      return;
    }
    if (!transmission.m_bBegun) {
      transmission.m_bBegun = true;
      transmission.m_tBegun = tNow;
    }
    qsizetype nAllowed = transmission.m_bytes.size();
    if (m_bPacing) {
      // A byte is on the far side once all its bits have gone out.
      const auto nBytesDone = (tNow - transmission.m_tBegun) / ByteTime();
      nAllowed = std::min<qsizetype>(nAllowed, static_cast<qsizetype>(nBytesDone));
    }
    if (nAllowed > transmission.m_nSent) {
      const QByteArray chunk = transmission.m_bytes.left(nAllowed);
      const qsizetype nWritten = m_port.Write(chunk, transmission.m_nSent);
      if (nWritten < 0) {
        DropTransmissions();
        return;
      }
      transmission.m_nSent += nWritten;
      if (transmission.m_nSent < nAllowed) {
        // The line took less than it was given: busy for a moment, or full.
        if (nWritten > 0 || !m_bRefusing)
          m_tRefusingSince = tNow;
        m_bRefusing = true;
        if (m_port.LosesRefusedBytes() && tNow - m_tRefusingSince >= SIM_UNREAD_LINE) {
          // Nobody reads: the rest is lost as on a wire, and its request is done now rather than
          // whenever a reader comes or enough replies have piled up behind it.
          MarkDone(transmission.m_nSeq);
          m_out.pop_front();
          continue;
        }
        tNext = std::min(tNext, tNow + SIM_BLOCKED_RETRY);
        return;
      }
      m_bRefusing = false;
    }
    if (transmission.m_nSent < transmission.m_bytes.size()) {
      const Clock::time_point tByte = transmission.m_tBegun + ByteTime() * (transmission.m_nSent + 1);
      tNext = std::min(tNext, tByte);
      return;
    }
    MarkDone(transmission.m_nSeq);
    m_out.pop_front();
  }
}

void CSimBusPrivate::Feed(const QByteArray& bytes, Clock::time_point tNow)
{
  for (char c : bytes) {
    // SOH always starts a new request, whatever came before it.
    if (c == SIM_SOH) {
      m_rxLine = QByteArray(1, SIM_SOH);
      m_bRxOverflow = false;
      continue;
    }
    if (m_bRxOverflow) {
      m_bRxOverflow = c != '\n';
      continue;
    }
    m_rxLine += c;
    if (c == '\n') {
      HandleLine(m_rxLine, tNow);
      m_rxLine.clear();
    } else if (m_rxLine.size() > SIM_MAX_LINE) {
      m_rxLine.clear();
      m_bRxOverflow = true;
    }
  }
}

void CSimBusPrivate::HandleLine(const QByteArray& line, Clock::time_point tNow)
{
  CSimRequest request;
  request.m_raw = line;
  request.m_tArrival = tNow;
  bool bWellFormed = line.endsWith("\r\n");
  const QByteArray body = line.chopped(bWellFormed ? 2 : 1);
  if (body.startsWith(SIM_SOH)) {
    if (body.size() >= 3 && IsDigit(body.at(1)) && IsDigit(body.at(2)))
      request.m_nAddress = (body.at(1) - '0') * 10 + (body.at(2) - '0');
    else
      bWellFormed = false;
    request.m_command = body.mid(3);
  } else {
    request.m_command = body;
  }

  std::optional<QByteArray> reply;
  CSimIndicator* pIndicator =
      bWellFormed && !request.m_command.isEmpty() ? Target(request.m_nAddress) : nullptr;
  // A silent indicator is as good as absent: it neither answers nor acts.
  if (pIndicator && !pIndicator->m_faults.IsSilentAt(std::chrono::duration_cast<std::chrono::milliseconds>(
                        tNow - pIndicator->m_tFaultsSet))) {
    reply = pIndicator->Answer(request.m_command, tNow);
    ApplyFaults(pIndicator->m_faults, reply);
  }
  const qint64 nSeq = m_nNextSeq++;
  request.m_bAnswered = reply.has_value();
  request.m_reply = reply.value_or(QByteArray());
  request.m_bDone = !reply || reply->isEmpty();
  // Logged first, so that a reply the full line has no room for marks its request done.
  Log(std::move(request), nSeq);
  if (reply && !reply->isEmpty()) {
    const int nDelayMs =
        pIndicator->m_faults.m_nLateMs > 0 ? pIndicator->m_faults.m_nLateMs : m_nTurnaroundMs;
    Schedule({tNow + std::chrono::milliseconds(nDelayMs), *reply, nSeq, 0, false, {}});
  }
}

CSimIndicator* CSimBusPrivate::Target(int nAddress)
{
  if (nAddress >= 1 && nAddress <= SIM_MAX_ADDRESS)
    return m_apIndicators[nAddress].get();
  if (nAddress >= 0)
    return nullptr;
  // A request without address reaches every indicator; only a lone one can answer it cleanly.
  CSimIndicator* pOnly = nullptr;
  for (const std::unique_ptr<CSimIndicator>& pIndicator : m_apIndicators) {
    if (!pIndicator)
      continue;
    if (pOnly)
      return nullptr;
    pOnly = pIndicator.get();
  }
  return pOnly;
}

void CSimBusPrivate::ApplyFaults(const CSimFaults& faults, std::optional<QByteArray>& reply)
{
  if (!reply || reply->isEmpty())
    return;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  if (faults.m_dDropProbability > 0.0 && chance(m_random) < faults.m_dDropProbability) {
    reply.reset();
    return;
  }
  if (faults.m_dGarbleProbability > 0.0 && chance(m_random) < faults.m_dGarbleProbability) {
    const auto nAt = std::uniform_int_distribution<qsizetype>(0, reply->size() - 1)(m_random);
    // Any other 7-bit byte in its place, as a bit error on the line would leave.
    const int nFlip = std::uniform_int_distribution<int>(1, 0x7F)(m_random);
    (*reply)[nAt] = static_cast<char>(((*reply)[nAt] ^ nFlip) & 0x7F);
  }
  if (reply->size() > 1 && faults.m_dCutProbability > 0.0 && chance(m_random) < faults.m_dCutProbability) {
    // Cut before the last line's text ends, so that what arrives is never a whole line or a whole
    // status string.
    const qsizetype nLastCr = reply->lastIndexOf('\r');
    const qsizetype nLongest = nLastCr > 1 ? nLastCr - 1 : reply->size() - 1;
    reply->truncate(std::uniform_int_distribution<qsizetype>(1, nLongest)(m_random));
  }
}

void CSimBusPrivate::Schedule(CSimTransmission transmission)
{
  // Nobody reads the line: what cannot go out is lost, as on a wire, instead of piling up.
  if (m_out.size() >= SIM_MAX_PENDING) {
    MarkDone(transmission.m_nSeq);
    return;
  }
  // The line carries one transmission after the other, in the order they become due.
  auto it = m_out.end();
  while (it != m_out.begin() && std::prev(it)->m_tStart > transmission.m_tStart && !std::prev(it)->m_bBegun)
    --it;
  m_out.insert(it, std::move(transmission));
}

void CSimBusPrivate::MarkDone(qint64 nSeq)
{
  if (nSeq < 0 || m_log.empty())
    return;
  const qint64 nAt = nSeq - m_log.front().m_nSeq;
  if (nAt >= 0 && nAt < static_cast<qint64>(m_log.size())) {
    m_log[static_cast<std::size_t>(nAt)].m_request.m_bDone = true;
    m_cvLog.notify_all();
  }
}

void CSimBusPrivate::Log(CSimRequest request, qint64 nSeq)
{
  if (m_fnObserver)
    m_fnObserver(request);
  m_log.push_back({nSeq, std::move(request)});
  if (m_log.size() > SIM_MAX_LOG) {
    m_log.pop_front();
    ++m_nLogBase;
  }
  m_cvLog.notify_all();
}

CSimBusPrivate::Clock::duration CSimBusPrivate::ByteTime() const
{
  const int nBits = m_cParity == 'N' ? 10 : 11;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(nBits) / m_nBaud));
}
