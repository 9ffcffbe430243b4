/*
 * Splits a port name into scheme, host and port. Parse picks the scheme by its prefix and hands
 * the rest to ParseAddress, which stops at the first fault and leaves a message in m_strError;
 * IsValid tests that same text. A name without a known prefix is returned as a device, with no
 * further checks.
 */
#include "core/line/PortUrl.h"

#include "core/CoreStrings.h"

#include <arpa/inet.h>

namespace {

constexpr int PORT_URL_PORT_MAX = 65535;

const QString PORT_URL_SOCKET = QStringLiteral("socket://");
const QString PORT_URL_RFC2217 = QStringLiteral("rfc2217://");

bool IsIpv6Literal(const QString& strHost)
{
  in6_addr address = {};
  // inet_pton accepts numeric addresses only, so no name lookup takes place; 1 means the text
  // parsed.
  return ::inet_pton(AF_INET6, strHost.toLatin1().constData(), &address) == 1;
}

} // namespace

CPortUrl CPortUrl::Parse(const QString& strName)
{
  CPortUrl url;
  if (strName.startsWith(PORT_URL_SOCKET, Qt::CaseInsensitive))
    url.m_nScheme = PORT_SOCKET;
  else if (strName.startsWith(PORT_URL_RFC2217, Qt::CaseInsensitive))
    url.m_nScheme = PORT_RFC2217;
  else
    return url;
  const qsizetype nPrefix = url.m_nScheme == PORT_SOCKET ? PORT_URL_SOCKET.size() : PORT_URL_RFC2217.size();
  url.ParseAddress(strName, strName.mid(nPrefix));
  if (!url.IsValid()) {
    url.m_strHost.clear();
    url.m_nPort = 0;
  }
  return url;
}

void CPortUrl::ParseAddress(const QString& strName, const QString& strAddress)
{
  qsizetype nPortSeparator = -1;
  if (strAddress.startsWith(QLatin1Char('['))) {
    const qsizetype nClose = strAddress.indexOf(QLatin1Char(']'));
    if (nClose < 0) {
      m_strError = CoreString(IDS_PORT_URL_BRACKET).arg(strName);
      return;
    }
    m_strHost = strAddress.mid(1, nClose - 1);
    if (!IsIpv6Literal(m_strHost)) {
      m_strError = CoreString(IDS_PORT_URL_IPV6).arg(strName);
      return;
    }
    if (nClose + 1 < strAddress.size() && strAddress.at(nClose + 1) != QLatin1Char(':')) {
      m_strError = CoreString(IDS_PORT_URL_TRAILING).arg(strName);
      return;
    }
    // In "[::1]:4001" the bracket closes at index 4 and the separator is at 5; "[::1]" alone gives
    // -1 and ends in the missing-port message.
    nPortSeparator = nClose + 1 < strAddress.size() ? nClose + 1 : -1;
  } else {
    nPortSeparator = strAddress.indexOf(QLatin1Char(':'));
    // left(-1) returns the whole text, so without a colon everything is taken as the host.
    m_strHost = strAddress.left(nPortSeparator);
    // Without brackets a second colon cannot tell an IPv6 address from its port.
    if (nPortSeparator >= 0 && strAddress.indexOf(QLatin1Char(':'), nPortSeparator + 1) >= 0) {
      m_strError = CoreString(IDS_PORT_URL_IPV6_BRACKETS).arg(strName);
      return;
    }
  }
  if (m_strHost.isEmpty()) {
    m_strError = CoreString(IDS_PORT_URL_NO_HOST).arg(strName);
    return;
  }
  if (m_strHost.contains(QLatin1Char('/')) || m_strHost.contains(QLatin1Char(' '))) {
    m_strError = CoreString(IDS_PORT_URL_TRAILING).arg(strName);
    return;
  }
  const QString strPort = nPortSeparator < 0 ? QString() : strAddress.mid(nPortSeparator + 1);
  // Reached both without a separator and with nothing after it, as in "host:".
  if (strPort.isEmpty()) {
    m_strError = CoreString(IDS_PORT_URL_NO_PORT).arg(strName);
    return;
  }
  // A sign is read as part of the number, so "-1" is reported as out of range.
  const qsizetype nSign = strPort.startsWith(QLatin1Char('-')) ? 1 : 0;
  qsizetype nDigits = nSign;
  while (nDigits < strPort.size() && strPort.at(nDigits) >= QLatin1Char('0') &&
         strPort.at(nDigits) <= QLatin1Char('9'))
    ++nDigits;
  // Refuses a port with no digits at all and one with something after them, such as "80a" or
  // "80/".
  if (nDigits == nSign || nDigits < strPort.size()) {
    m_strError = CoreString(IDS_PORT_URL_TRAILING).arg(strName);
    return;
  }
  // Ten digits or more would overflow the conversion; they are out of range all the same.
  const qint64 nPort = nDigits - nSign > 9 ? PORT_URL_PORT_MAX + 1 : strPort.toLongLong();
  if (nPort < 1 || nPort > PORT_URL_PORT_MAX) {
    m_strError = CoreString(IDS_PORT_URL_PORT_RANGE).arg(strName);
    return;
  }
  m_nPort = static_cast<quint16>(nPort);
}
