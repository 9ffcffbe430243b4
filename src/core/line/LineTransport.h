#pragma once

#include "core/line/PortSettings.h"

#include <QString>
#include <QtGlobal>
#include <vector>

// What a transport has to tell the user about its line besides the bytes.
enum LineNoticeKind : int {
  LINE_NOTICE_LOST,      // the open device vanished, or the connection dropped
  LINE_NOTICE_REOPENED,  // it is back and open again
  LINE_NOTICE_REFUSED,   // something the user must mend: another device at the name, settings not taken
  LINE_NOTICE_CONFIRMED, // settings a refusal told of are in force after all
};

// The byte stream the indicator protocol is spoken over. The serial port is one; a serial device
// server over TCP or an in-memory loop would be another.
class CLineTransport
{
public:
  CLineTransport() = default;
  CLineTransport(const CLineTransport&) = delete;
  CLineTransport& operator=(const CLineTransport&) = delete;
  virtual ~CLineTransport() = default;

  // Opens and configures the device, closing it first when open. False when the device is missing,
  // held by another program or refuses the settings; the transport is then closed.
  virtual bool Open(const CPortSettings& settings) = 0;
  // Closes the device; harmless when closed.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Why the last Open failed, in one line that names the device and the system's reason
  // ("/dev/ttyUSB0: Permission denied (is the user in the dialout group?)"); empty after a
  // successful Open, and from transports that cannot tell.
  virtual QString GetErrorText() const;
  // Count of received bytes waiting to be read: 0 when none or closed, -1 when the device failed.
  virtual qint64 BytesWaiting() = 0;
  // Waits up to nTimeoutMs for received bytes; true as soon as some are waiting. False when the
  // time ran out, and at once when the transport is closed or has failed, so a caller that must
  // keep a pace sleeps out the rest itself. This default asks BytesWaiting every millisecond;
  // transports with a descriptor wait on it instead.
  virtual bool WaitReadable(int nTimeoutMs);
  // Reads up to nMax waiting bytes without blocking; the count read, 0 when none or closed, -1 on
  // failure.
  virtual qint64 Read(char* pData, qint64 nMax) = 0;
  // Writes every byte and returns once they have left; false when closed or on failure.
  virtual bool Write(const char* pData, qint64 nCount) = 0;

  struct CNotice
  {
    int m_nKind = LINE_NOTICE_LOST; // a LineNoticeKind
    QString m_strText;              // for LINE_NOTICE_REFUSED and CONFIRMED, what the user reads
  };
  // What the transport noted since the last call, oldest first. Called by the thread that uses
  // the transport, like every other operation.
  std::vector<CNotice> TakeNotices();

protected:
  void Notify(int nKind, const QString& strText = QString());

private:
  std::vector<CNotice> m_notices;
};
