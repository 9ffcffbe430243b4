#pragma once

#include <QList>
#include <QString>

// One indicator of a test set-up.
struct CFixtureScale
{
  int nAddress;
  QString strName;
  quint32 nRefreshMs;
};

// A set-up for `run`, written through the core as the desktop program would write it.
class CRunSetup
{
public:
  QString m_strPort;
  quint32 m_nReplyTimeout = 50;
  QList<CFixtureScale> m_scales;
  // A file output "Log" with a "Weighing log" measurement writing to it, when a path is given.
  QString m_strLogPath;
  // A display output "Screen" with a second "Weighing log" writing to it, when set.
  bool m_bDisplay = false;
  // A serial output "Port2" on this port, when given.
  QString m_strSerialOutputPort;
  // The line stored as on-line, so that opening the file opens the port.
  bool m_bOnline = false;

  // Writes the set-up to strPath; false when the leader module or the file could not be had.
  bool Write(const QString& strPath) const;
};
