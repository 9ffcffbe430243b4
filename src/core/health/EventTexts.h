#pragma once

#include <QList>
#include <QString>

// The texts of the event log and of the line's state, made in this one place so that the desktop's
// windows and wevo-cli's lines read the same.
class CEventTexts
{
public:
  // "07": an address as the texts show it.
  static QString Address(int nAddress);
  // "07 Scale 7: communication error" / "07 Scale 7: answering again".
  static QString CommError(int nAddress, const QString& strName);
  static QString Recovered(int nAddress, const QString& strName);
  // "late reply from 07", also the terminal's line.
  static QString LateReply(int nAddress);
  // The port with its settings: "COM1 9600 8N1"; parity 0 none, 1 odd, 2 even (7 data bits).
  static QString PortText(const QString& strPortName, quint32 nBaudRate, int nParity);
  // The line lost, back, or refused: strDetail the port text, or the system's reason.
  static QString LineLost(const QString& strPortText);
  static QString LineReopened(const QString& strPortText);
  static QString LineRefused(const QString& strDetail);
  // Settings told refused are in force after all: strDetail says how.
  static QString LineConfirmed(const QString& strDetail);
  // The addresses an automatic detection found, or that it found none.
  static QString DetectionResult(const QList<int>& found);
  // strLineText: the line as it runs after the sheet was applied.
  static QString SettingsApplied(const QString& strLineText);
  // A key (strKey) or limits asked for from strClient for nAddress, sent or not (off-line).
  static QString RemoteKey(const QString& strClient, const QString& strKey, int nAddress, bool bSent);
  static QString RemoteLimits(const QString& strClient, const QString& strLimits, int nAddress, bool bSent);
  // The line's state after its port: "COM1 9600 8N1 on-line", "... off-line", "... line lost";
  // while on-line with nFailing > 0 of nCount indicators not answering, ", 2 of 12 not answering".
  static QString LineText(const QString& strPortText, int nLineState, int nFailing, int nCount);
};
