/*
 * Turns a run's callbacks into console lines, one for each reading and one for each change in
 * whether an indicator communicates. Status and limits callbacks both feed the same tracker, which
 * keeps the failing addresses in a set and prints when membership flips. Readings go straight to
 * the console and leave that set alone.
 */
#include "DemoObserver.h"

#include "CliStrings.h"
#include "Console.h"
#include "doc/Scale.h"
#include "weight/WeightValue.h"

#include <QTime>

namespace {

// A weight as the front panel's strips show it: the number right-aligned, then its unit.
QString FormatWeight(const CWeightValue& value)
{
  // 13 columns match the valid case below: 7 for the number, a space and 5 for the unit.
  if (!value.m_bValid)
    return QStringLiteral("-").rightJustified(13);
  CWeightValue shown = value;
  shown.Format();
  return QStringLiteral("%1 %2").arg(shown.m_strNumber, 7).arg(shown.m_strUnit, -5);
}

QString Address(int nAddress)
{
  return QStringLiteral("%1").arg(nAddress, 2, 10, QLatin1Char('0'));
}

QString Now()
{
  return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

void CDemoObserver::OnStatus(int nAddress, const CScale& scale)
{
  TrackCommError(nAddress, scale);
}

void CDemoObserver::OnLimits(int nAddress, const CScale& scale)
{
  TrackCommError(nAddress, scale);
}

void CDemoObserver::OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                              const CWeightValue& tare, const CWeightValue& net)
{
  CConsole::OutLine(CliString(IDS_CLI_DEMO_READING)
                        .arg(Now(), Address(nAddress), strScaleName.leftJustified(14), FormatWeight(gross),
                             FormatWeight(tare), FormatWeight(net))
                        .trimmed());
}

void CDemoObserver::TrackCommError(int nAddress, const CScale& scale)
{
  const bool bFailing = scale.m_bCommError != 0;
  // An address not yet in the set counts as answering, so an indicator that answers from the start
  // prints nothing, while one that fails at first is reported at once.
  if (bFailing == m_failing.contains(nAddress))
    return;
  if (bFailing)
    m_failing.insert(nAddress);
  else
    m_failing.remove(nAddress);
  CConsole::OutLine(CliString(IDS_CLI_DEMO_STATE)
                        .arg(Now(), Address(nAddress), scale.m_strName.leftJustified(14),
                             CliString(bFailing ? IDS_CLI_DEMO_COMM_ERROR : IDS_CLI_DEMO_ANSWERING)));
}
