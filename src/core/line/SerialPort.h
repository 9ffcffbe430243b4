#pragma once

#include "core/line/DeviceIdentity.h"
#include "core/line/LineTransport.h"
#include "core/line/PortLockFile.h"
#include "core/line/PortTrace.h"

#include <QString>
#include <chrono>
#include <memory>

// The kernel's RS-485 settings; only the port's own source needs the platform header.
struct serial_rs485;

// A serial device on POSIX termios, opened exclusively, in raw mode, never blocking on reads.
// With direction control, RTS is high only while a write leaves the port: the kernel's RS-485 mode
// where the driver has it, else RTS raised and dropped by hand around the write. On a device that
// has neither (a pseudo-terminal) writes go out all the same. A device that vanishes (EIO, ENXIO)
// makes every operation fail at once; the port then tries to reopen it at most once a second, and
// takes it only when it is the device it opened (CDeviceIdentity): another one at the name is
// reported and left alone until the port is opened again. Losing the device, getting it back and
// finding another are noted for TakeNotices.
// One thread at a time uses a port: the one that opened it, or the line's worker while it runs.
class CSerialPort : public CLineTransport
{
public:
  enum DirectionMode {
    DIRECTION_NONE,      // no direction control asked for, or none possible on this device
    DIRECTION_KERNEL,    // the driver's RS-485 mode raises RTS while it sends
    DIRECTION_MANUAL_RTS // RTS set and cleared by hand around each write
  };

  // strSysfsRoot: where the device's identity is read.
  explicit CSerialPort(const QString& strSysfsRoot = QString::fromLatin1(DEVICE_SYSFS_ROOT));
  ~CSerialPort() override;

  bool Open(const CPortSettings& settings) override;
  void Close() override;
  bool IsOpen() const override { return m_bOpen; }
  // The path and the system's reason; for a port another program holds, that program's PID where
  // the kernel's lock table names it.
  QString GetErrorText() const override { return m_strError; }
  qint64 BytesWaiting() override;
  bool WaitReadable(int nTimeoutMs) override;
  qint64 Read(char* pData, qint64 nMax) override;
  bool Write(const char* pData, qint64 nCount) override;

  // The device path for a port name: "COMn" in any letter case is /dev/ttyS<n-1>; any other name
  // is taken as a path.
  static QString DevicePath(const QString& strName);

  // True while the device has vanished and has not been reopened.
  bool HasFailed() const { return m_bOpen && m_fd < 0; }
  // True once another device was found at the name after the opened one vanished; the port then
  // fails until it is opened again.
  bool HasFoundOtherDevice() const { return m_bOtherDevice; }
  DirectionMode GetDirectionMode() const { return m_nDirection; }
  CPortTrace& Trace() { return m_trace; }

private:
  bool OpenDevice();
  bool Configure();
  void SetUpDirectionControl();
  void CloseDevice();
  // Called when the device reports an error that reading again cannot cure.
  void LoseDevice(int nError);
  // Reopens a vanished device when the last attempt lies far enough back; true when open.
  bool EnsureDevice();
  // The name leads to another device than the one opened: given up until the next Open.
  void RefuseOtherDevice(const CDeviceIdentity& found);
  bool WriteAll(const char* pData, qint64 nCount);
  void WaitTransmitterEmpty();
  void SetRts(bool bHigh);

  // Sets m_strError to the path and strReason, and notes it in the trace.
  void Fail(const QString& strReason);

  CPortSettings m_settings;
  QString m_strPath;
  QString m_strSysfsRoot;
  // The device as the last Open found it; a reopened one must be the same.
  CDeviceIdentity m_identity;
  bool m_bOtherDevice = false;
  QString m_strError;
  int m_fd;
  bool m_bOpen; // opened by the caller and not closed since, even while the device is lost
  DirectionMode m_nDirection;
  bool m_bRs485Changed;
  bool m_bLsrSupported;
  // The driver's RS-485 settings before the port changed them, put back on closing.
  std::unique_ptr<serial_rs485> m_pRs485Saved;
  std::chrono::steady_clock::time_point m_tLastAttempt;
  CPortTrace m_trace;
  // Kept from Open to Close, also while the device is lost, so no other program takes the name;
  // but not for a pseudo-terminal, whose number belongs to the next one made once it is gone.
  CPortLockFile m_lockFile;
  // The open device is a pseudo-terminal's slave.
  bool m_bPseudoTerminal = false;
  // A pseudo-terminal opened by its own path vanished: it never comes back, and a new one that
  // gets its number is another program's line, so the path is not opened again.
  bool m_bGone = false;
};
