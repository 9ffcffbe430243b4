/*
 * Turns the line's timing choice into the text kept in the program's settings and back. Writing
 * goes through LineTimingName and reading through ParseLineTiming, so both rely on the same two
 * words.
 */
#include "core/line/LineTiming.h"

#include <QSettings>

namespace {

const QString TIMING_KEY = QStringLiteral("Line/Timing");
const QString TIMING_DESCRIBED = QStringLiteral("described");
const QString TIMING_FAST = QStringLiteral("fast");

QSettings ProgramSettings()
{
  return QSettings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
}

} // namespace

QString LineTimingName(LineTiming eTiming)
{
  return eTiming == LINE_TIMING_FAST ? TIMING_FAST : TIMING_DESCRIBED;
}

std::optional<LineTiming> ParseLineTiming(const QString& strName)
{
  if (strName.compare(TIMING_DESCRIBED, Qt::CaseInsensitive) == 0)
    return LINE_TIMING_DESCRIBED;
  if (strName.compare(TIMING_FAST, Qt::CaseInsensitive) == 0)
    return LINE_TIMING_FAST;
  return std::nullopt;
}

LineTiming ReadLineTiming()
{
  // The default covers a key that was never written; value_or below covers stored text that is
  // neither word.
  const QString strValue = ProgramSettings().value(TIMING_KEY, TIMING_DESCRIBED).toString();
  return ParseLineTiming(strValue).value_or(LINE_TIMING_DESCRIBED);
}

void WriteLineTiming(LineTiming eTiming)
{
  ProgramSettings().setValue(TIMING_KEY, LineTimingName(eTiming));
}
