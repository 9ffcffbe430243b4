#pragma once

#include <QString>

class CEventEntry;
class CScale;
class CWeightValue;

// What a headless run reports as it goes: `run --events` prints it as JSON, the demo as readable
// lines. Each operation is called on the event loop's thread; the default ignores the event.
class CRunObserver
{
public:
  CRunObserver() = default;
  CRunObserver(const CRunObserver&) = delete;
  CRunObserver& operator=(const CRunObserver&) = delete;
  virtual ~CRunObserver() = default;

  // A status reply of nAddress was handled; scale holds the decoded lamps and display.
  virtual void OnStatus(int /*nAddress*/, const CScale& /*scale*/) {}
  // A limits reply of nAddress was handled; scale holds the decoded limits and tare.
  virtual void OnLimits(int /*nAddress*/, const CScale& /*scale*/) {}
  // One printout record of nAddress, as the measurements receive it.
  virtual void OnReading(int /*nAddress*/, const QString& /*strScaleName*/, const CWeightValue& /*gross*/,
                         const CWeightValue& /*tare*/, const CWeightValue& /*net*/)
  {
  }
  // Terminal text, after the terminal's substitutions; never empty.
  virtual void OnTraffic(const QString& /*strText*/) {}
  // A write to the display output strOutputName.
  virtual void OnDisplay(const QString& /*strOutputName*/, const QString& /*strText*/) {}
  // A reply of nAddress that came after its exchange gave up (see CWevoDoc::LateReply).
  virtual void OnLateReply(int /*nAddress*/, int /*nType*/, const QString& /*strText*/) {}
  // A report of an output's delivery (OutputReportKind); its text comes as an event too.
  virtual void OnOutputReport(int /*nKind*/, const QString& /*strOutputName*/, qsizetype /*nRecords*/,
                              const QString& /*strText*/)
  {
  }
  // An entry of the document's event log. The default writes an output's reports and the line's
  // (lost, reopened, refused) to stderr, so that a run tells them however it reports the rest.
  virtual void OnEvent(const CEventEntry& entry);
};
