#pragma once

#include "cli/run/RunObserver.h"

#include <QSet>

// A run told in readable lines: one per printout record, and one whenever an indicator stops or
// starts answering; it counts both for a closing summary. The demo writes them to stdout, `run`
// to stderr, where a service's journal keeps them.
class CPlainRunObserver : public CRunObserver
{
public:
  enum Stamp {
    STAMP_TIME,      // "HH:mm:ss", for a person watching
    STAMP_DATE_TIME, // "yyyy-MM-dd HH:mm:ss", for a log read later
    STAMP_NONE,      // the journal stamps each line itself
  };

  CPlainRunObserver(bool bToStderr, Stamp nStamp);

  void OnStatus(int nAddress, const CScale& scale) override;
  void OnLimits(int nAddress, const CScale& scale) override;
  void OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                 const CWeightValue& tare, const CWeightValue& net) override;

  int GetRecordCount() const { return m_nRecords; }
  // How many times an indicator stopped answering.
  int GetCommErrorCount() const { return m_nCommErrors; }

private:
  void TrackCommError(int nAddress, const CScale& scale);
  void Write(const QString& strLine) const;

  bool m_bToStderr;
  Stamp m_nStamp;
  QSet<int> m_failing;
  int m_nRecords = 0;
  int m_nCommErrors = 0;
};
