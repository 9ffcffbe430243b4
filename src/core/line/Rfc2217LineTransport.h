#pragma once

#include "core/line/TcpLineTransport.h"
#include "core/line/TelnetCodec.h"

// The line as Telnet with RFC 2217 to a serial device server ("rfc2217://host:port"): after
// connecting, the transport offers COM-PORT-OPTION and, where the server agrees, sets its serial
// port to the line's speed, data size, parity and stop size, turns off its flow control so that RTS
// is never taken as a handshake, and purges what the server held. A server that refuses the
// option keeps its own settings, as over a raw socket. Line data goes with 0xFF doubled both ways.
class CRfc2217LineTransport : public CTcpLineTransport
{
public:
  // True once the server has confirmed every setting of the last connection.
  bool AreSettingsConfirmed() const { return m_bConfirmed; }

protected:
  bool StartSession() override;
  void Receive(const char* pData, qint64 nCount) override;
  QByteArray Encode(const char* pData, qint64 nCount) const override;

private:
  // Waits, bounded, until the server has agreed to or refused COM-PORT-OPTION.
  bool AwaitComPortDecision();
  bool SendSettings();
  // Waits, bounded, until the server has answered every one of the given commands.
  bool AwaitAnswers(std::vector<quint8> commands);

  CTelnetCodec m_codec;
  bool m_bConfirmed = false;
  bool m_bNegotiating = false;
};
