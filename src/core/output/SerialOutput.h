#pragma once

#include "core/line/LineTransport.h"
#include "core/output/Output.h"

#include <memory>

// Sends every block out of a second serial port, or to a serial device server over the network,
// unchanged. The port is held between Open and Close.
class CSerialOutput : public COutput
{
public:
  CSerialOutput();
  // Close().
  ~CSerialOutput() override;

  // The registered settings dialog on the fields, which take effect at the next Open: 0 after OK,
  // -1 after Cancel (0 with no dialog registered).
  int Configure() override;
  // Closes first when open, then opens m_strPort exclusively with the output's speed and framing:
  // 0, or -1 when the device is missing, held (also by the document's own line) or refuses the
  // settings, or when a network port's server cannot be reached. Stop-bit code 1 (one and a
  // half) is sent as two stop bits on a device, which termios offers and any receiver expecting
  // one and a half accepts.
  int Open() override;
  // Releases the port; 0.
  int Close() override;
  // Sends the block and returns once it has left the port: 0, or -1 when not open or on failure.
  int Write(const char* pData, quint32 nLength) override;
  // m_strPort.
  QString GetTarget() const override;
  OutputType GetType() const override { return OUTPUT_TYPE_SERIAL; }
  // The name, data bits (8 bits), parity (8 bits), port name, baud rate (32 bits), stop-bit code
  // (8 bits).
  void Serialize(CArchive& ar) override;

  bool IsOpen() const { return m_bOpen != 0; }

  // "COMn" (the n-th serial port), any device path, "socket://host:port" or "rfc2217://host:port".
  QString m_strPort = QStringLiteral("COM1");
  quint32 m_nBaudRate = 9600;
  quint8 m_nParity = 0;   // 0 none, 1 odd, 2 even
  quint8 m_nDataBits = 8; // 7 or 8
  quint8 m_nStopBits = 0; // 0 one, 1 one and a half, 2 two

private:
  // Made by Open for the kind of port m_strPort names.
  std::unique_ptr<CLineTransport> m_pPort;
  // Set by a successful Open, cleared by Close.
  qint32 m_bOpen = 0;
};
