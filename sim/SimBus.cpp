/*
 * Passes calls from any thread on to state that is shared with the bus thread. Opening and closing
 * hold m_lifeMutex and go through a fixed order: stop the old thread, open the port, start a new
 * thread. Settings, port and request log are reached under m_mutex, which the thread also holds
 * while it works. Calls about one indicator go through With, which runs a lambda on it and reports
 * whether the address was known. Tests follow the traffic through the log, where a request counts
 * as done once its reply has been sent or given up.
 */
#include "sim/SimBus.h"

#include "sim/SimBusPrivate.h"
#include "sim/SimCodec.h"

#include <algorithm>
#include <cctype>

namespace {

// Addresses index the arrays of indicators and scenarios directly, so this check has to come
// before any indexing; slot 0 stays unused.
bool ValidAddress(int nAddress)
{
  return nAddress >= 1 && nAddress <= SIM_MAX_ADDRESS;
}

} // namespace

CSimBus::CSimBus() : m_pImpl(std::make_unique<CSimBusPrivate>()) {}

CSimBus::~CSimBus()
{
  // Joins the bus thread and drops its queue while the members it works on still exist.
  Close();
}

bool CSimBus::OpenPty(const QString& strLinkPath)
{
  // Held for the whole call, so two openings cannot interleave. m_mutex cannot do this job:
  // Shutdown joins the bus thread, which needs m_mutex to finish, and holding it here would
  // deadlock.
  std::lock_guard life(m_pImpl->m_lifeMutex);
  m_pImpl->Shutdown();
  {
    // The inner block releases m_mutex before Start, which takes it itself. If opening fails the
    // old transport is already gone, and the bus stays closed without a thread.
    std::lock_guard lock(m_pImpl->m_mutex);
    if (!m_pImpl->m_port.OpenPty(strLinkPath))
      return false;
  }
  m_pImpl->Start();
  return true;
}

bool CSimBus::OpenDevice(const QString& strPath, int nBaud, char cParity)
{
  // Same order and locks as in OpenPty.
  std::lock_guard life(m_pImpl->m_lifeMutex);
  m_pImpl->Shutdown();
  {
    std::lock_guard lock(m_pImpl->m_mutex);
    if (!m_pImpl->m_port.OpenDevice(strPath, nBaud, cParity))
      return false;
  }
  m_pImpl->Start();
  return true;
}

void CSimBus::Close()
{
  std::lock_guard life(m_pImpl->m_lifeMutex);
  m_pImpl->Shutdown();
}

bool CSimBus::IsOpen() const
{
  std::lock_guard lock(m_pImpl->m_mutex);
  return m_pImpl->m_port.IsOpen();
}

QString CSimBus::SlavePath() const
{
  std::lock_guard lock(m_pImpl->m_mutex);
  return m_pImpl->m_port.Path();
}

void CSimBus::HangUp(int nDownMs)
{
  std::lock_guard lock(m_pImpl->m_mutex);
  // A bus that was not open has nothing to bring back. One that is already hung up passes, and its
  // pause starts anew: a second HangUp(1000) after 400 ms moves the reopening to 1400 ms.
  if (!m_pImpl->m_port.IsOpen() && !m_pImpl->m_bHungUp)
    return;
  m_pImpl->m_port.Close();
  // Marks the requests of the dropped replies as done, so WaitForRequest does not wait for bytes
  // that will not be sent.
  m_pImpl->DropTransmissions();
  // Half a line from before the hang-up must not join the first bytes after it.
  m_pImpl->m_rxLine.clear();
  m_pImpl->m_bHungUp = true;
  m_pImpl->m_tReopen = CSimIndicator::Clock::now() + std::chrono::milliseconds(std::max(nDownMs, 0));
  // The bus thread may be asleep for up to a second on the old descriptor; waking it makes it work
  // out its next deadline from m_tReopen.
  m_pImpl->Wake();
}

void CSimBus::SetTurnaround(int nMs)
{
  std::lock_guard lock(m_pImpl->m_mutex);
  // Takes effect for requests handled from now on; replies already queued keep their start time.
  m_pImpl->m_nTurnaroundMs = std::max(nMs, 0);
}

void CSimBus::SetLineSpeed(int nBaud, char cParity)
{
  std::lock_guard lock(m_pImpl->m_mutex);
  // ByteTime divides by the speed, so zero and negative values leave the old one in place. At 9600
  // baud a byte takes 10 / 9600 s, about 1.04 ms, with 'N' and about 1.15 ms with parity.
  if (nBaud > 0)
    m_pImpl->m_nBaud = nBaud;
  m_pImpl->m_cParity = cParity;
}

void CSimBus::SetPacing(bool bOn)
{
  std::lock_guard lock(m_pImpl->m_mutex);
  m_pImpl->m_bPacing = bOn;
  // The thread may be sleeping until the next paced byte is due; after switching off it can send
  // the rest at once.
  m_pImpl->Wake();
}

void CSimBus::SetSeed(unsigned int nSeed)
{
  std::lock_guard lock(m_pImpl->m_mutex);
  // All indicators and scenarios draw from this one generator, so a run repeats only if the draws
  // come in the same order. Seed before SetScenario, which hands the generator to the new
  // scenario.
  m_pImpl->m_random.seed(nSeed);
}

bool CSimBus::AddIndicator(int nAddress)
{
  std::lock_guard lock(m_pImpl->m_mutex);
  if (!ValidAddress(nAddress) || m_pImpl->m_apIndicators[nAddress])
    return false;
  m_pImpl->m_apIndicators[nAddress] = std::make_unique<CSimIndicator>(nAddress);
  return true;
}

std::vector<int> CSimBus::Addresses() const
{
  std::lock_guard lock(m_pImpl->m_mutex);
  std::vector<int> addresses;
  for (int nAddress = 1; nAddress <= SIM_MAX_ADDRESS; ++nAddress) {
    if (m_pImpl->m_apIndicators[nAddress])
      addresses.push_back(nAddress);
  }
  return addresses;
}

bool CSimBus::SetLoad(int nAddress, double dKg)
{
  return m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto tNow) { indicator.SetLoad(dKg, tNow); });
}

bool CSimBus::RampLoad(int nAddress, double dKg, int nMs)
{
  return m_pImpl->With(nAddress,
                       [&](CSimIndicator& indicator, auto tNow) { indicator.RampLoad(dKg, nMs, tNow); });
}

std::optional<double> CSimBus::Load(int nAddress) const
{
  // Stays empty when With finds no indicator and does not run the lambda; the other getters work
  // the same way.
  std::optional<double> dKg;
  m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto tNow) { dKg = indicator.Load(tNow); });
  return dKg;
}

bool CSimBus::SetSettleTime(int nAddress, int nMs)
{
  return m_pImpl->With(nAddress,
                       [&](CSimIndicator& indicator, auto) { indicator.SetSettleTime(std::max(nMs, 0)); });
}

bool CSimBus::SetCapacity(int nAddress, double dKg)
{
  return m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto) { indicator.SetCapacity(dKg); });
}

bool CSimBus::SetUnit(int nAddress, SimUnit eUnit, int nDecimals)
{
  // The result of With would only tell that the indicator exists. This flag also carries the
  // refusal of an unsuitable count of decimals.
  bool bDone = false;
  m_pImpl->With(nAddress,
                [&](CSimIndicator& indicator, auto) { bDone = indicator.SetUnit(eUnit, nDecimals); });
  return bDone;
}

std::optional<SimUnit> CSimBus::Unit(int nAddress) const
{
  std::optional<SimUnit> eUnit;
  m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto) { eUnit = indicator.Unit(); });
  return eUnit;
}

bool CSimBus::SetTare(int nAddress, double dKg)
{
  return m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto) { indicator.SetTare(dKg); });
}

bool CSimBus::SetLimits(int nAddress, double dUnderKg, double dOverKg)
{
  return m_pImpl->With(nAddress,
                       [&](CSimIndicator& indicator, auto) { indicator.SetLimits(dUnderKg, dOverKg); });
}

bool CSimBus::SetLongLimits(int nAddress, bool bLong)
{
  return m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto) { indicator.SetLongLimits(bLong); });
}

bool CSimBus::QueuePrintout(int nAddress)
{
  return m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto tNow) { indicator.QueuePrintout(tNow); });
}

bool CSimBus::ForceDisplay(int nAddress, const QByteArray& hexPattern)
{
  // The cast matters because isxdigit is undefined for negative char values. An empty pattern
  // passes this test and is let through below, since it brings the weight back.
  const bool bHex = std::all_of(hexPattern.cbegin(), hexPattern.cend(),
                                [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  if (!(hexPattern.isEmpty() || (hexPattern.size() == 12 && bHex)))
    return false;
  return m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto) { indicator.ForceDisplay(hexPattern); });
}

bool CSimBus::ForceDisplayMessage(int nAddress, const QString& strMessage)
{
  const QByteArray pattern = CSimCodec::MessagePattern(strMessage);
  // Without the check for empty, an unknown message would end a forced display and report success.
  return !pattern.isEmpty() && ForceDisplay(nAddress, pattern);
}

QByteArray CSimBus::StatusString(int nAddress) const
{
  QByteArray status;
  m_pImpl->With(nAddress,
                [&](CSimIndicator& indicator, auto tNow) { status = indicator.StatusString(tNow); });
  return status;
}

QByteArray CSimBus::LimitsString(int nAddress) const
{
  QByteArray limits;
  m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto) { limits = indicator.LimitsString(); });
  return limits;
}

bool CSimBus::SetFaults(int nAddress, const CSimFaults& faults)
{
  return m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto tNow) {
    indicator.m_faults = faults;
    // The silent periods are measured from this moment, so setting faults restarts them. The first
    // unsolicited line comes one full interval later: with 250 it is due 250 ms from now.
    indicator.m_tFaultsSet = tNow;
    indicator.m_tNextUnsolicited = tNow + std::chrono::milliseconds(faults.m_nUnsolicitedMs);
  });
}

std::optional<CSimFaults> CSimBus::Faults(int nAddress) const
{
  std::optional<CSimFaults> faults;
  m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto) { faults = indicator.m_faults; });
  return faults;
}

bool CSimBus::SetScenario(int nAddress, bool bOn, double dSpeed)
{
  return m_pImpl->With(nAddress, [&](CSimIndicator& indicator, auto tNow) {
    // Switching on while a scenario runs replaces it with a new one that starts from the
    // beginning.
    std::unique_ptr<CSimScenario>& pScenario = m_pImpl->m_apScenarios[nAddress];
    if (bOn)
      pScenario = std::make_unique<CSimScenario>(nAddress, dSpeed, m_pImpl->m_random, indicator, tNow);
    else
      pScenario.reset();
  });
}

std::vector<CSimRequest> CSimBus::Requests() const
{
  std::lock_guard lock(m_pImpl->m_mutex);
  std::vector<CSimRequest> requests;
  requests.reserve(m_pImpl->m_log.size());
  for (const CSimLogEntry& entry : m_pImpl->m_log)
    requests.push_back(entry.m_request);
  return requests;
}

int CSimBus::RequestCount() const
{
  std::lock_guard lock(m_pImpl->m_mutex);
  // m_nLogBase counts the entries dropped from the front since the last clearing: 65536 kept and
  // 10 dropped make 65546.
  return static_cast<int>(m_pImpl->m_nLogBase + static_cast<qint64>(m_pImpl->m_log.size()));
}

std::optional<CSimRequest> CSimBus::WaitForRequest(int nIndex, int nTimeoutMs) const
{
  std::unique_lock lock(m_pImpl->m_mutex);
  // Looks the entry up afresh each time, because the log may drop old lines during the wait. With
  // a base of 10, index 12 is slot 2; an index already dropped turns negative and the wait runs
  // into its timeout.
  const auto Find = [&]() -> const CSimRequest* {
    const qint64 nAt = nIndex - m_pImpl->m_nLogBase;
    if (nAt < 0 || nAt >= static_cast<qint64>(m_pImpl->m_log.size()))
      return nullptr;
    const CSimRequest& request = m_pImpl->m_log[static_cast<std::size_t>(nAt)].m_request;
    return request.m_bDone ? &request : nullptr;
  };
  // Waiting releases m_mutex, which lets the bus thread log requests and mark them done; each
  // notification checks the condition again.
  if (!m_pImpl->m_cvLog.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                                 [&] { return Find() != nullptr; }))
    return std::nullopt;
  // The lock is held again here, so the entry just found is still there and is copied out before
  // the lock goes.
  return *Find();
}

void CSimBus::ClearRequests()
{
  std::lock_guard lock(m_pImpl->m_mutex);
  // Indices restart at 0, but the sequence numbers run on. A reply still queued from before then
  // lies below the first new entry, and MarkDone ignores it instead of marking a wrong request.
  m_pImpl->m_nLogBase = 0;
  m_pImpl->m_log.clear();
}

void CSimBus::SetRequestObserver(std::function<void(const CSimRequest&)> fnObserver)
{
  std::lock_guard lock(m_pImpl->m_mutex);
  // Swapped under the lock, so the bus thread cannot be inside the old observer at that moment. An
  // empty function switches observing off.
  m_pImpl->m_fnObserver = std::move(fnObserver);
}
