#pragma once

#include <QString>

class CWevoDoc;

// The values of the "Serial line" page, copied from the line and written back only after OK.
struct CSerialPageValues
{
  QString m_strPortName;
  quint32 m_nBaudRate = 0;
  quint8 m_nParity = 0;
  quint32 m_nReplyTimeout = 0;
  quint32 m_nEolDelay = 0;
  bool m_bGoOnline = false;
};

// The dialogs the document's own logic opens.
class CDocDialogs
{
public:
  CDocDialogs() = default;
  CDocDialogs(const CDocDialogs&) = delete;
  CDocDialogs& operator=(const CDocDialogs&) = delete;
  virtual ~CDocDialogs() = default;

  // Runs the Settings sheet modally: the serial page edits values, the other pages edit pDoc's
  // scale table, outputs and measurements directly. True when it ended with OK. Run again after a
  // failed "Go on-line", values are as the user left them.
  virtual bool RunSettingsSheet(CWevoDoc* pDoc, CSerialPageValues& values) = 0;
  // Runs the "Send direct command" dialog on strCommand and nAddress (-1 for no address), which it
  // may change. True when it ended with OK.
  virtual bool RunDirectCommand(QString& strCommand, int& nAddress) = 0;
};
