#pragma once

#include "core/line/LineTiming.h"
#include "core/line/LineTransport.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>

class CIndicatorLine;
class CScaleTable;

constexpr int DETECT_PORT_FAILED = -1;
constexpr int DETECT_FIRST_ADDRESS = 1;
constexpr int DETECT_LAST_ADDRESS = 99;
constexpr qint64 DETECT_READ_MAX = 4999;

// Finds the indicators on a line: asks every address 01..99 for its identity with "?V", on a line
// object of its own opened with the given settings, and configures the record of every address
// whose answer names the model. Runs on the calling thread; the document's line must be off-line.
class CScaleDetection
{
public:
  // Called before each address with the position 0..98 and "Devices detected: %i", and again
  // with the new count after each indicator found.
  using ProgressFn = std::function<void(int nPosition, const QString& strText)>;

  CScaleDetection(const QString& strPortName, quint32 nBaudRate, quint8 nParity, quint32 nReplyTimeout,
                  quint32 nEolDelay);

  void SetProgress(ProgressFn fnProgress) { m_fnProgress = std::move(fnProgress); }
  // The transport the scan opens; chosen from the port name unless set.
  void SetTransport(std::unique_ptr<CLineTransport> pTransport) { m_pTransport = std::move(pTransport); }
  // How long one address may keep sending before its answer counts as complete; 5000 ms.
  void SetCollectLimit(quint32 nMs) { m_nCollectLimit = nMs; }
  // Described unless set: in fast timing an answer ends at its CR LF, so an address costs the
  // bytes of its answer rather than two full waits.
  void SetTiming(LineTiming eTiming) { m_nTiming = eTiming; }

  // Ends a running scan once the address in flight is done; what was found stays. Safe from any
  // thread, also before Run, which then scans nothing.
  void Cancel() { m_bCancelled = true; }
  bool IsCancelled() const { return m_bCancelled; }

  // Scans and updates table: an answering indicator gets flags 1, 2 and 8 and, when it has no
  // name, "Scale n" after the running count n; a silent address loses those three flags; any
  // other answer changes nothing; addresses after a Cancel or a lost line are left alone. A
  // configured address that is silent, and an answer cut short, get a guard time for the rest. Returns the
  // count of indicators found, or DETECT_PORT_FAILED with the table untouched when the port cannot be opened.
  int Run(CScaleTable& table);
  // The address at which the last Run stopped because the line failed (a vanished device, a
  // dropped connection), that address and the rest left as they were; 0 when the line held.
  int GetLineLostAt() const { return m_nLineLostAt; }
  // After DETECT_PORT_FAILED: the port's path and the system's reason, as the line reports them.
  QString GetPortErrorText() const { return m_strPortError; }

private:
  void Report(int nPosition, int nFound) const;
  // The answer of one address; empty when it stayed silent.
  QByteArray Ask(CIndicatorLine& line, int nAddress) const;

  QString m_strPortName;
  quint32 m_nBaudRate;
  quint8 m_nParity;
  quint32 m_nReplyTimeout;
  quint32 m_nEolDelay;
  quint32 m_nCollectLimit;
  LineTiming m_nTiming;
  ProgressFn m_fnProgress;
  std::unique_ptr<CLineTransport> m_pTransport;
  std::atomic<bool> m_bCancelled = false;
  QString m_strPortError;
  int m_nLineLostAt = 0;
};
