/*
 * Writes each report of a run to stdout as one JSON line at the moment it is called. CJsonEncoder
 * builds the object and its line, and CConsole writes the bytes; no state is kept here, so lines
 * come out in the order of the calls.
 */
#include "cli/run/JsonEventObserver.h"

#include "cli/Console.h"
#include "cli/setup/JsonEncoder.h"
#include "core/health/EventEntry.h"

void CJsonEventObserver::OnStatus(int nAddress, const CScale& scale)
{
  CConsole::OutBytes(CJsonEncoder::Line(CJsonEncoder::StatusEvent(nAddress, scale)));
}

void CJsonEventObserver::OnLimits(int nAddress, const CScale& scale)
{
  CConsole::OutBytes(CJsonEncoder::Line(CJsonEncoder::LimitsEvent(nAddress, scale)));
}

void CJsonEventObserver::OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                                   const CWeightValue& tare, const CWeightValue& net)
{
  CConsole::OutBytes(
      CJsonEncoder::Line(CJsonEncoder::ReadingEvent(nAddress, strScaleName, gross, tare, net)));
}

void CJsonEventObserver::OnTraffic(const QString& strText)
{
  CConsole::OutBytes(CJsonEncoder::Line(CJsonEncoder::TrafficEvent(strText)));
}

void CJsonEventObserver::OnDisplay(const QString& strOutputName, const QString& strText)
{
  CConsole::OutBytes(CJsonEncoder::Line(CJsonEncoder::DisplayEvent(strOutputName, strText)));
}

// An output's report shows up twice on stdout: here as "output" with its kind and record count,
// and through OnEvent as "log".
void CJsonEventObserver::OnOutputReport(int nKind, const QString& strOutputName, qsizetype nRecords,
                                        const QString& strText)
{
  CConsole::OutBytes(CJsonEncoder::Line(CJsonEncoder::OutputEvent(nKind, strOutputName, nRecords, strText)));
}

void CJsonEventObserver::OnLateReply(int nAddress, int nType, const QString& strText)
{
  CConsole::OutBytes(CJsonEncoder::Line(CJsonEncoder::LateEvent(nAddress, nType, strText)));
}

void CJsonEventObserver::OnEvent(const CEventEntry& entry)
{
  // The default still runs, so an output's failure reaches stderr even when stdout is piped to
  // another program.
  CRunObserver::OnEvent(entry);
  QJsonObject event;
  event.insert(QStringLiteral("event"), QStringLiteral("log"));
  event.insert(QStringLiteral("seq"), entry.m_nSeq);
  event.insert(QStringLiteral("time"), entry.m_time.toString(Qt::ISODateWithMs));
  // The kind goes out as the key KindKey gives, not as the enum's number.
  event.insert(QStringLiteral("kind"), CEventEntry::KindKey(entry.m_nKind));
  event.insert(QStringLiteral("address"), entry.m_nAddress);
  event.insert(QStringLiteral("text"), entry.m_strText);
  CConsole::OutBytes(CJsonEncoder::Line(event));
}
