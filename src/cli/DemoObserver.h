#pragma once

#include "RunObserver.h"

#include <QSet>

// The demo's live view: one readable line per printout record, and a line whenever an indicator
// stops or starts answering.
class CDemoObserver : public CRunObserver
{
public:
  void OnStatus(int nAddress, const CScale& scale) override;
  void OnLimits(int nAddress, const CScale& scale) override;
  void OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                 const CWeightValue& tare, const CWeightValue& net) override;

private:
  void TrackCommError(int nAddress, const CScale& scale);

  QSet<int> m_failing;
};
