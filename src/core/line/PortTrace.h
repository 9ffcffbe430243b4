#pragma once

#include <QByteArray>
#include <QString>

// The traffic log of one port: every byte in and out, as hex and as text, with the time, on
// standard error. Off unless WEVO_TRACE is set to a number other than 0 or SetEnabled turns it on.
class CPortTrace
{
public:
  CPortTrace();

  void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
  // The device name that starts every line of this port.
  void SetDevice(const QString& strDevice) { m_strDevice = strDevice; }

  // Logs nCount bytes going out ('>') or coming in ('<'), when enabled.
  void Bytes(char cDirection, const char* pData, qint64 nCount) const;
  // Logs an event of the port (opened, closed, failed), when enabled.
  void Note(const QString& strText) const;

  // One log line for bytes: time, device, direction, the bytes in hex and as text with '.' for
  // anything outside printable ASCII, ending in a line feed.
  static QByteArray FormatBytes(const QString& strTime, const QString& strDevice, char cDirection,
                                const char* pData, qint64 nCount);

private:
  static QString Now();
  static void Emit(const QByteArray& line);

  bool m_bEnabled;
  QString m_strDevice;
};
