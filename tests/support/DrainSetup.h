#pragma once

#include <QString>

class CWevoDoc;

// The set-up of the tests that close a document while a printout is in flight: indicator 5
// "Silo" configured, a file output "Log" writing strLogPath, and the Weighing log "Weighings"
// writing to it.
class CDrainSetup
{
public:
  // Long enough that the printout query is still in flight when the document closes, however
  // busy the machine.
  static constexpr quint32 REPLY_TIMEOUT_MS = 1500;

  // Fills doc, whose leaders hold the Weighing log; false when it is not there.
  static bool Fill(CWevoDoc& doc, const QString& strLogPath);
};
