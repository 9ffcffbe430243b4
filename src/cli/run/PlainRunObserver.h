#pragma once

#include "cli/run/RunObserver.h"

#include <QDateTime>

// A run told in readable lines: one per printout record, and one per entry of the document's event
// log (an indicator that stops or starts answering, an output that fails, ...) with the log's own
// text; it counts records and indicators that stopped answering for a closing summary. The demo
// writes them to stdout, `run` to stderr, where a service's journal keeps them.
class CPlainRunObserver : public CRunObserver
{
public:
  enum Stamp {
    STAMP_TIME,      // "HH:mm:ss", for a person watching
    STAMP_DATE_TIME, // "yyyy-MM-dd HH:mm:ss", for a log read later
    STAMP_NONE,      // the journal stamps each line itself
  };

  CPlainRunObserver(bool bToStderr, Stamp nStamp);

  void OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                 const CWeightValue& tare, const CWeightValue& net) override;
  void OnEvent(const CEventEntry& entry) override;

  int GetRecordCount() const { return m_nRecords; }
  // How many times an indicator stopped answering.
  int GetCommErrorCount() const { return m_nCommErrors; }

private:
  void Write(const QString& strLine, const QDateTime& time) const;

  bool m_bToStderr;
  Stamp m_nStamp;
  int m_nRecords = 0;
  int m_nCommErrors = 0;
};
