#pragma once

#include "core/line/LineTransport.h"

#include <QString>
#include <memory>

// The transport a port name asks for: a CTcpLineTransport for "socket://", a CRfc2217LineTransport
// for "rfc2217://", a CSerialPort for anything else. A network name that is not a sound address
// still gets its network transport, whose Open then fails and says why.
std::unique_ptr<CLineTransport> CreateLineTransport(const QString& strPortName);
