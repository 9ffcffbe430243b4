#pragma once

#include <QString>
#include <QtGlobal>

// A port name as the line reads it: "socket://host:port" reaches a serial device server as a raw
// TCP stream, "rfc2217://host:port" as Telnet with the COM-PORT-OPTION extension; anything else is
// a device ("COMn" or a path). The host is a name, an IPv4 address or an IPv6 address in brackets.
class CPortUrl
{
public:
  enum Scheme {
    PORT_DEVICE,  // a serial device
    PORT_SOCKET,  // raw TCP, the line settings are the server's
    PORT_RFC2217, // Telnet, the line settings are sent to the server
  };

  // Reads strName. A name with one of the two schemes that is not a sound address keeps its
  // scheme and carries a message saying what is wrong.
  static CPortUrl Parse(const QString& strName);

  Scheme GetScheme() const { return m_nScheme; }
  bool IsNetwork() const { return m_nScheme != PORT_DEVICE; }
  // True for a device, or for a network name with a host and a port 1..65535.
  bool IsValid() const { return m_strError.isEmpty(); }
  // The message for a name that is not valid; empty when valid.
  QString GetError() const { return m_strError; }
  // The host without brackets, and the TCP port; empty and 0 for a device.
  QString GetHost() const { return m_strHost; }
  quint16 GetPort() const { return m_nPort; }

private:
  void ParseAddress(const QString& strName, const QString& strAddress);

  Scheme m_nScheme = PORT_DEVICE;
  QString m_strHost;
  quint16 m_nPort = 0;
  QString m_strError;
};
