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
// What the settings came to is noted for TakeNotices when it differs from what was told since
// the last Open: a refusal once, however often the line reconnects to a server that answers the
// same, and again when its answer changes; settings told not in force that the server then
// confirms, on the same connection or a later one, are told in force. The transport keeps what
// it told, not the receiver, since only the transport tells a reconnect from the user's Open and
// knows what each connection's settings came to.
class CRfc2217LineTransport : public CTcpLineTransport
{
public:
  // Tells anew what the settings come to, as the user asked for the port again.
  bool Open(const CPortSettings& settings) override;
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

  // Notes what the settings came to unless it is what was told last; nConfirmedId is the text
  // for settings in force after a refusal was told.
  void TellOutcome(int nConfirmedId);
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
  // SettingsProblem as told since Open; empty while nothing was, and once the settings were told
  // in force.
  QString m_strTold;
};
