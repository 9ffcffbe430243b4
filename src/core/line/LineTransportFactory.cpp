/*
 * Maps the scheme CPortUrl::Parse finds in a port name to a newly created transport, which the
 * caller owns and opens with its own settings.
 */
#include "core/line/LineTransportFactory.h"

#include "core/line/PortUrl.h"
#include "core/line/Rfc2217LineTransport.h"
#include "core/line/SerialPort.h"
#include "core/line/TcpLineTransport.h"

std::unique_ptr<CLineTransport> CreateLineTransport(const QString& strPortName)
{
  switch (CPortUrl::Parse(strPortName).GetScheme()) {
  case CPortUrl::PORT_SOCKET:
    return std::make_unique<CTcpLineTransport>();
  case CPortUrl::PORT_RFC2217:
    return std::make_unique<CRfc2217LineTransport>();
  case CPortUrl::PORT_DEVICE:
    break;
  }
  return std::make_unique<CSerialPort>();
}
