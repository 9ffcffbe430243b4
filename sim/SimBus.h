#pragma once

// A bus of simulated RV-3100 indicators on a pseudo-terminal or a serial device.
//
// The bus owns its transport and one thread that polls it: requests are read, answered by the
// addressed indicator after the turnaround delay, and logged. A request without address is
// answered only when the bus has a single indicator; unknown or garbled requests get no answer.
// Every member may be called from any thread; the destructor stops the thread and closes the
// transport. Weights are given in kilograms; the indicator shows them in its current unit.

#include "sim/SimFaults.h"
#include "sim/SimRequest.h"
#include "sim/SimUnit.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CSimBusPrivate;

class CSimBus
{
public:
  CSimBus();
  ~CSimBus();
  CSimBus(const CSimBus&) = delete;
  CSimBus& operator=(const CSimBus&) = delete;

  // Transport. Opening starts the bus thread; opening again closes the old transport first.

  // Creates a pseudo-terminal pair in raw mode; false when the system has none to give. With a
  // link path, a symbolic link of that name points to the slave and follows it across HangUp.
  bool OpenPty(const QString& strLinkPath = {});
  // Opens an existing serial device (8 data bits with parity 'N', 7 with 'O' or 'E', one stop
  // bit); false when it cannot be opened or configured, or when the speed is not a standard one.
  bool OpenDevice(const QString& strPath, int nBaud, char cParity);
  // Stops the thread and closes the transport; harmless when not open.
  void Close();
  bool IsOpen() const;
  // The path a client opens: the link path if one was given, else the pty's slave name (empty
  // when no pty is open), or the device path.
  QString SlavePath() const;
  // Closes the transport for nDownMs milliseconds and then opens it again: the client sees a
  // hang-up (EIO on a pty). A pty comes back with a new slave name, which the link follows.
  void HangUp(int nDownMs);

  // Line timing. The turnaround (default 2 ms) is the pause between the end of a request and the
  // first byte of its reply. Pacing lets each byte out only after 10 bit times (11 with parity
  // 'O' or 'E') at the line speed (default 9600 baud, 'N'); it is off by default.
  void SetTurnaround(int nMs);
  void SetLineSpeed(int nBaud, char cParity);
  void SetPacing(bool bOn);
  // Seeds the random source of the fault probabilities and the scenarios, for repeatable runs.
  void SetSeed(unsigned int nSeed);

  // Indicators. Addresses are 1..99; AddIndicator is false outside them or for an address in use.
  // Calls naming an address that has no indicator return false (or nullopt, or empty) and do
  // nothing.
  bool AddIndicator(int nAddress);
  std::vector<int> Addresses() const;

  // Weight model.
  // Puts dKg on the platform at once; the weight is stable.
  bool SetLoad(int nAddress, double dKg);
  // Changes the load linearly to dKg over nMs milliseconds; the motion lamp is lit while it
  // changes and for the settling time after.
  bool RampLoad(int nAddress, double dKg, int nMs);
  // The load on the platform now, in kilograms (nullopt for an unknown address).
  std::optional<double> Load(int nAddress) const;
  // How long the weight stays in motion after it stopped changing (default 300 ms).
  bool SetSettleTime(int nAddress, int nMs);
  // Capacity in kilograms (default 3000): a gross above it shows "overload", a gross below minus
  // 2 % of it "underload".
  bool SetCapacity(int nAddress, double dKg);
  // Selects the unit and its count of decimals (0..4, for lb/oz 0..1 on the ounces); false for
  // another count. Each unit keeps its own count (defaults: kg 2, g 0, lb 2, oz 1, lb/oz 1).
  bool SetUnit(int nAddress, SimUnit eUnit, int nDecimals);
  std::optional<SimUnit> Unit(int nAddress) const;
  // Tare in kilograms; a tare other than 0 switches to net mode, 0 back to gross.
  bool SetTare(int nAddress, double dKg);
  // Check limits on the net weight, in kilograms. Both 0 switches checking off.
  bool SetLimits(int nAddress, double dUnderKg, double dOverKg);
  // The limits reply in the long form (8-character fields) also in kg, lb and oz; g and lb/oz
  // always use it.
  bool SetLongLimits(int nAddress, bool bLong);
  // Queues a printout record of the weight now, as the Print key does but also in motion.
  bool QueuePrintout(int nAddress);
  // Shows a fixed display instead of the weight: 12 hex characters as sent in "?S", or empty to
  // go back to the weight.
  bool ForceDisplay(int nAddress, const QByteArray& hexPattern);
  // Same by message text ("error 0", "overload", ...); false when no message has that text.
  bool ForceDisplayMessage(int nAddress, const QString& strMessage);
  // The status string the indicator would send now (20 characters, without CR LF), or empty for
  // an unknown address.
  QByteArray StatusString(int nAddress) const;
  // The limits string it would send now (the framed text, without STX and CR LF).
  QByteArray LimitsString(int nAddress) const;

  // Faults: replaces all fault settings of one indicator.
  bool SetFaults(int nAddress, const CSimFaults& faults);
  std::optional<CSimFaults> Faults(int nAddress) const;

  // Scenario: the indicator runs an endless weighing cycle (empty, filling, settling, stable,
  // printed, emptied) with timings of its own, and check limits around its fill weight.
  // dSpeed > 1 runs it that many times faster (for tests).
  bool SetScenario(int nAddress, bool bOn, double dSpeed = 1.0);

  // Request log: every line received (up to its LF), with its time of arrival, in order. Indices
  // count from the last ClearRequests; the log keeps the latest 65536 lines.
  std::vector<CSimRequest> Requests() const;
  int RequestCount() const;
  // Waits until request nIndex (0-based) has been received and its reply, if any, has been sent
  // completely; nullopt after nTimeoutMs without it.
  std::optional<CSimRequest> WaitForRequest(int nIndex, int nTimeoutMs) const;
  void ClearRequests();
  // Called on the bus thread, with the bus locked, for each request as it is logged; it must not
  // call back into the bus.
  void SetRequestObserver(std::function<void(const CSimRequest&)> fnObserver);

private:
  std::unique_ptr<CSimBusPrivate> m_pImpl;
};
