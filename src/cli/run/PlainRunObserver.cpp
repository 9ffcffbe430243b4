#include "cli/run/PlainRunObserver.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "core/doc/Scale.h"
#include "core/weight/WeightValue.h"

#include <QDateTime>

namespace {

// A weight as the front panel's strips show it: the number right-aligned, then its unit.
QString FormatWeight(const CWeightValue& value)
{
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

} // namespace

CPlainRunObserver::CPlainRunObserver(bool bToStderr, Stamp nStamp) : m_bToStderr(bToStderr), m_nStamp(nStamp)
{
}

void CPlainRunObserver::OnStatus(int nAddress, const CScale& scale)
{
  TrackCommError(nAddress, scale);
}

void CPlainRunObserver::OnLimits(int nAddress, const CScale& scale)
{
  TrackCommError(nAddress, scale);
}

void CPlainRunObserver::OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                                  const CWeightValue& tare, const CWeightValue& net)
{
  ++m_nRecords;
  Write(CliString(IDS_CLI_DEMO_READING)
            .arg(Address(nAddress), strScaleName.leftJustified(14), FormatWeight(gross), FormatWeight(tare),
                 FormatWeight(net))
            .trimmed());
}

void CPlainRunObserver::TrackCommError(int nAddress, const CScale& scale)
{
  const bool bFailing = scale.m_bCommError != 0;
  if (bFailing == m_failing.contains(nAddress))
    return;
  if (bFailing) {
    m_failing.insert(nAddress);
    ++m_nCommErrors;
  } else {
    m_failing.remove(nAddress);
  }
  Write(CliString(IDS_CLI_DEMO_STATE)
            .arg(Address(nAddress), scale.m_strName.leftJustified(14),
                 CliString(bFailing ? IDS_CLI_DEMO_COMM_ERROR : IDS_CLI_DEMO_ANSWERING)));
}

void CPlainRunObserver::Write(const QString& strLine) const
{
  QString strStamped = strLine;
  if (m_nStamp != STAMP_NONE) {
    const QString strFormat =
        m_nStamp == STAMP_TIME ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    strStamped = QDateTime::currentDateTime().toString(strFormat) + QStringLiteral("  ") + strLine;
  }
  if (m_bToStderr)
    CConsole::ErrLine(strStamped);
  else
    CConsole::OutLine(strStamped);
}
