#pragma once

#include "cli/run/RunObserver.h"

// `run --events`: every event as one compact JSON object on its own line of stdout, flushed.
class CJsonEventObserver : public CRunObserver
{
public:
  void OnStatus(int nAddress, const CScale& scale) override;
  void OnLimits(int nAddress, const CScale& scale) override;
  void OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                 const CWeightValue& tare, const CWeightValue& net) override;
  void OnTraffic(const QString& strText) override;
  void OnDisplay(const QString& strOutputName, const QString& strText) override;
  void OnLateReply(int nAddress, int nType, const QString& strText) override;
  void OnOutputReport(int nKind, const QString& strOutputName, qsizetype nRecords,
                      const QString& strText) override;
  // {"event":"log","seq","time","kind","address","text"}, after the default's stderr line.
  void OnEvent(const CEventEntry& entry) override;
};
