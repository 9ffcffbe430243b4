#pragma once

#include "core/measure/Measurement.h"

class CRunObserver;

// A measurement of the program's own that passes every printout record to an observer, so a
// headless run sees exactly the records the configured measurements receive. It lives only while
// a run is open and is taken out of the document before the document closes; it is never stored.
class CReadingTap : public CMeasurement
{
public:
  CReadingTap(CMeasLeaderHost* pHost, CRunObserver* pObserver);

  int OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                CWeightValue tare, CReadingExtra* pExtra) override;
  int Configure() override { return 0; }
  quint16 GetLeaderId() const override { return 0; }
  // Refused with badClass either way, so a tap can never end up in a document file.
  void Serialize(CArchive& ar) override;

private:
  CRunObserver* m_pObserver;
};
