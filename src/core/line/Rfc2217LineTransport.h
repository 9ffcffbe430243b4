#pragma once

#include "core/line/TcpLineTransport.h"
#include "core/line/TelnetCodec.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The line as Telnet with RFC 2217 to a serial device server ("rfc2217://host:port"): after
// connecting, the transport offers COM-PORT-OPTION and, once the server agrees, sets its serial
// port to the line's speed, data size, parity and stop size and turns off its flow control so that
// RTS is never taken as a handshake; at the start of a connection it also purges what the server
// held. The server's answer to the offer is awaited within the connect limit, and a server that
// agrees later (one still busy with its previous client) gets the settings then. A server that
// refuses the option keeps its own settings, as over a raw socket. Line data goes with 0xFF
// doubled both ways.
class CRfc2217LineTransport : public CTcpLineTransport
{
public:
  // True once the server has confirmed every setting of the last connection with the value asked.
  bool AreSettingsConfirmed() const;
  // Which line settings of the last connection are not known to be in force, in one line after the
  // port name ("rfc2217://ds:2001: the server did not confirm parity and stop bits"); empty when
  // every one was confirmed, and before the first connection.
  QString GetSettingsText() const;

protected:
  bool StartSession() override;
  void Receive(const char* pData, qint64 nCount) override;
  QByteArray Encode(const char* pData, qint64 nCount) const override;

private:
  // One line setting as sent, and the server's answer once it came.
  struct CSetting
  {
    CSetting(quint8 nCommand, const QByteArray& value) : m_nCommand(nCommand), m_value(value) {}

    quint8 m_nCommand;
    QByteArray m_value;
    std::optional<QByteArray> m_answer;
  };

  // Waits, within the connect limit, until the server has agreed to or refused COM-PORT-OPTION.
  bool AwaitComPortDecision();
  // Sends the line settings, with a purge of the server's buffers when bPurge, and awaits the
  // answers.
  bool SendSettings(bool bPurge);
  // Waits, within the connect limit, until the server has answered every setting sent.
  bool AwaitAnswers();
  // Receives, within the connect limit, until isDone; false only when the connection failed.
  bool ReceiveUntil(const std::function<bool()>& isDone);
  // The text of GetSettingsText without the port name.
  QString SettingsProblem() const;

  CTelnetCodec m_codec;
  std::vector<CSetting> m_settings; // empty until sent on this connection
  bool m_bOffered = false;          // COM-PORT-OPTION was offered on this connection
  bool m_bNegotiating = false;
};
