#pragma once

#include <QString>
#include <QtGlobal>

// How a transport is to be opened: the device and the character framing on the wire.
class CPortSettings
{
public:
  QString m_strDevice = QStringLiteral("COM1"); // "COMn" or any device path
  quint32 m_nBaudRate = 9600;
  quint8 m_nDataBits = 8;
  quint8 m_nParity = 0;   // 0 none, 1 odd, 2 even
  quint8 m_nStopBits = 0; // 0 one, 1 one and a half, 2 two
  // RTS high only while bytes leave the port, for a two-wire RS-485 adapter.
  bool m_bDirectionControl = false;
};
