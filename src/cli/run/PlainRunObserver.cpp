/*
 * Turns records and log entries into text lines and counts records and communication errors on the
 * way. Both handlers end in Write, which adds the stamp and picks the stream; a record is stamped
 * with the current time, a log entry with its own.
 */
#include "cli/run/PlainRunObserver.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "core/health/EventEntry.h"
#include "core/health/EventTexts.h"
#include "core/weight/WeightValue.h"

namespace {

// A weight as the front panel's strips show it: the number right-aligned, then its unit.
QString FormatWeight(const CWeightValue& value)
{
  // 13 is the width of a formatted weight, 7 for the number, a space and 5 for the unit, so the
  // columns stay aligned.
  if (!value.m_bValid)
    return QStringLiteral("-").rightJustified(13);
  // Format works on the object itself, and the caller's value is const.
  CWeightValue shown = value;
  shown.Format();
  return QStringLiteral("%1 %2").arg(shown.m_strNumber, 7).arg(shown.m_strUnit, -5);
}

} // namespace

CPlainRunObserver::CPlainRunObserver(bool bToStderr, Stamp nStamp) : m_bToStderr(bToStderr), m_nStamp(nStamp)
{
}

void CPlainRunObserver::OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                                  const CWeightValue& tare, const CWeightValue& net)
{
  ++m_nRecords;
  Write(CliString(IDS_CLI_DEMO_READING)
            .arg(CEventTexts::Address(nAddress), strScaleName.leftJustified(14), FormatWeight(gross),
                 FormatWeight(tare), FormatWeight(net))
            .trimmed(),
        QDateTime::currentDateTime());
}

// Does not call the default, which would write an output's report a second time.
void CPlainRunObserver::OnEvent(const CEventEntry& entry)
{
  if (entry.m_nKind == EVENT_COMM_ERROR)
    ++m_nCommErrors;
  Write(entry.m_strText, entry.m_time);
}

void CPlainRunObserver::Write(const QString& strLine, const QDateTime& time) const
{
  QString strStamped = strLine;
  if (m_nStamp != STAMP_NONE) {
    const QString strFormat =
        m_nStamp == STAMP_TIME ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    strStamped = time.toString(strFormat) + QStringLiteral("  ") + strLine;
  }
  if (m_bToStderr)
    CConsole::ErrLine(strStamped);
  else
    CConsole::OutLine(strStamped);
}
