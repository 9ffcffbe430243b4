#include "cli/http/HttpLineFeed.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/setup/JsonEncoder.h"
#include "cli/setup/SetupNames.h"
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/weight/WeightValue.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

// How often the line's own state (port open, lost) is looked at; it changes rarely.
constexpr int HTTP_LINE_WATCH_MS = 500;

const QString HTTP_STATE_OK = QStringLiteral("ok");
const QString HTTP_STATE_COMM_ERROR = QStringLiteral("commError");
const QString HTTP_STATE_OFFLINE = QStringLiteral("offline");

QString Address(int nAddress)
{
  return QStringLiteral("%1").arg(nAddress, 2, 10, QLatin1Char('0'));
}

QString IsoTime(const QDateTime& time)
{
  return time.toUTC().toString(Qt::ISODateWithMs);
}

// A weight as the front panel's strips show it: its number, one blank, its unit.
QString StripText(const CWeightValue& value)
{
  CWeightValue shown = value;
  shown.Format();
  return shown.m_strNumber.trimmed() + QLatin1Char(' ') + shown.m_strUnit;
}

QJsonObject WeightObject(const CWeightValue& value)
{
  QJsonObject weight = CJsonEncoder::Weight(value);
  weight.insert(QStringLiteral("text"), value.m_bValid ? StripText(value) : QString());
  return weight;
}

} // namespace

CHttpLineFeed::CHttpLineFeed(CRunObserver* pNext, QObject* pParent)
    : QObject(pParent), m_pNext(pNext ? pNext : &m_quiet)
{
  m_lineWatch.setInterval(HTTP_LINE_WATCH_MS);
  connect(&m_lineWatch, &QTimer::timeout, this, &CHttpLineFeed::PublishLine);
}

void CHttpLineFeed::Attach(CWevoDoc* pDoc)
{
  m_pDoc = pDoc;
  for (int nAddress = pDoc->GetFirstAddress(); nAddress <= pDoc->GetLastAddress(); ++nAddress) {
    if (pDoc->GetScale(nAddress)->m_nFlags & SCALE_CONFIGURED)
      PublishIndicator(nAddress);
  }
  PublishLine();
  m_lineWatch.start();
}

void CHttpLineFeed::Detach()
{
  m_lineWatch.stop();
  m_pDoc = nullptr;
}

QJsonObject CHttpLineFeed::IndicatorObject(int nAddress, const CScale& scale, const QString& strState,
                                           const QDateTime& since)
{
  QJsonObject indicator = CJsonEncoder::StatusEvent(nAddress, scale);
  indicator.remove(QStringLiteral("event"));
  indicator.insert(QStringLiteral("id"), Address(nAddress));
  indicator.insert(QStringLiteral("name"), scale.m_strName);
  indicator.insert(QStringLiteral("state"), strState);
  indicator.insert(QStringLiteral("since"), IsoTime(since));
  QString strStateText;
  if (strState == HTTP_STATE_COMM_ERROR)
    strStateText = CliString(IDS_CLI_HTTP_COMM_ERROR_SINCE).arg(since.toString(QStringLiteral("HH:mm:ss")));
  else if (strState == HTTP_STATE_OFFLINE)
    strStateText = CliString(IDS_CLI_HTTP_OFFLINE_STATE);
  indicator.insert(QStringLiteral("stateText"), strStateText);

  // The strips of the panel: all four empty unless both limits and the tare are known.
  const bool bLimits = scale.m_over.m_bValid && scale.m_under.m_bValid && scale.m_tare.m_bValid;
  CWeightValue accept = scale.m_over;
  accept.m_dValue = (scale.m_under.m_dValue + scale.m_over.m_dValue) / 2.0;
  QJsonObject limits{
      {QStringLiteral("under"), WeightObject(scale.m_under)},
      {QStringLiteral("over"), WeightObject(scale.m_over)},
      {QStringLiteral("tare"), WeightObject(scale.m_tare)},
      {QStringLiteral("underText"), bLimits ? StripText(scale.m_under) : QString()},
      {QStringLiteral("acceptText"), bLimits ? StripText(accept) : QString()},
      {QStringLiteral("overText"), bLimits ? StripText(scale.m_over) : QString()},
      {QStringLiteral("tareText"),
       bLimits ? CliString(IDS_CLI_HTTP_TARE).arg(StripText(scale.m_tare)) : QString()},
  };
  indicator.insert(QStringLiteral("limits"), limits);
  indicator.insert(QStringLiteral("limitDecimals"), scale.m_nLimitDecimals);
  return indicator;
}

void CHttpLineFeed::PublishIndicator(int nAddress)
{
  if (!m_pDoc)
    return;
  const CScale* pScale = m_pDoc->GetScale(nAddress);
  if (!pScale)
    return;
  const QString strState = !m_pDoc->GetLine().IsOnline() ? HTTP_STATE_OFFLINE
                           : pScale->m_bCommError        ? HTTP_STATE_COMM_ERROR
                                                         : HTTP_STATE_OK;
  CState& state = m_states[nAddress];
  if (state.m_strState != strState) {
    const bool bFirst = state.m_strState.isEmpty();
    state.m_strState = strState;
    state.m_since = QDateTime::currentDateTime();
    // The same words as the run's own lines on stderr say when an indicator stops or starts answering.
    if (!bFirst && (strState == HTTP_STATE_COMM_ERROR || strState == HTTP_STATE_OK))
      AddEvent(QStringLiteral("indicator"), nAddress,
               CliString(IDS_CLI_DEMO_STATE)
                   .arg(Address(nAddress), pScale->m_strName,
                        CliString(strState == HTTP_STATE_COMM_ERROR ? IDS_CLI_DEMO_COMM_ERROR
                                                                    : IDS_CLI_DEMO_ANSWERING))
                   .simplified());
  }
  const QJsonObject indicator = IndicatorObject(nAddress, *pScale, state.m_strState, state.m_since);
  if (m_sent.value(nAddress) == indicator)
    return;
  m_sent.insert(nAddress, indicator);
  emit IndicatorChanged(nAddress, indicator);
}

void CHttpLineFeed::PublishLine()
{
  if (!m_pDoc)
    return;
  CIndicatorLine& line = m_pDoc->GetLine();
  int nFailing = 0;
  for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
    nFailing += it->m_strState == HTTP_STATE_COMM_ERROR ? 1 : 0;
  const QJsonObject lineObject{
      {QStringLiteral("setup"), QFileInfo(m_pDoc->GetPathName()).fileName()},
      {QStringLiteral("port"), line.GetPortName()},
      {QStringLiteral("baud"), qint64(line.GetBaudRate())},
      {QStringLiteral("dataBits"), line.GetDataBits()},
      {QStringLiteral("parity"), CSetupNames::Name(SETUP_PARITY, line.GetParity())},
      {QStringLiteral("online"), line.IsOnline()},
      {QStringLiteral("indicators"), int(m_states.size())},
      {QStringLiteral("failing"), nFailing},
  };
  if (lineObject == m_line)
    return;
  const bool bOnlineChanged =
      lineObject.value(QStringLiteral("online")) != m_line.value(QStringLiteral("online"));
  m_line = lineObject;
  emit LineChanged(lineObject);
  // Every tile follows the line into and out of "off-line".
  if (bOnlineChanged) {
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
      PublishIndicator(it.key());
  }
}

void CHttpLineFeed::AddEvent(const QString& strKind, int nAddress, const QString& strText)
{
  QJsonObject event{
      {QStringLiteral("time"), IsoTime(QDateTime::currentDateTime())},
      {QStringLiteral("kind"), strKind},
      {QStringLiteral("text"), strText},
  };
  if (nAddress > 0)
    event.insert(QStringLiteral("address"), nAddress);
  emit EventAdded(event);
}

void CHttpLineFeed::OnStatus(int nAddress, const CScale& scale)
{
  m_pNext->OnStatus(nAddress, scale);
  PublishIndicator(nAddress);
  PublishLine();
}

void CHttpLineFeed::OnLimits(int nAddress, const CScale& scale)
{
  m_pNext->OnLimits(nAddress, scale);
  PublishIndicator(nAddress);
  PublishLine();
}

void CHttpLineFeed::OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                              const CWeightValue& tare, const CWeightValue& net)
{
  m_pNext->OnReading(nAddress, strScaleName, gross, tare, net);
  emit RecordAdded(QJsonObject{
      {QStringLiteral("time"), IsoTime(QDateTime::currentDateTime())},
      {QStringLiteral("address"), nAddress},
      {QStringLiteral("id"), Address(nAddress)},
      {QStringLiteral("scale"), strScaleName},
      {QStringLiteral("gross"), WeightObject(gross)},
      {QStringLiteral("tare"), WeightObject(tare)},
      {QStringLiteral("net"), WeightObject(net)},
  });
}

void CHttpLineFeed::OnTraffic(const QString& strText)
{
  m_pNext->OnTraffic(strText);
}

void CHttpLineFeed::OnDisplay(const QString& strOutputName, const QString& strText)
{
  m_pNext->OnDisplay(strOutputName, strText);
}

void CHttpLineFeed::OnLateReply(int nAddress, int nType, const QString& strText)
{
  m_pNext->OnLateReply(nAddress, nType, strText);
  AddEvent(QStringLiteral("late"), nAddress,
           CJsonEncoder::LateEvent(nAddress, nType, strText).value("text").toString());
}

void CHttpLineFeed::OnOutputReport(int nKind, const QString& strOutputName, qsizetype nRecords,
                                   const QString& strText)
{
  m_pNext->OnOutputReport(nKind, strOutputName, nRecords, strText);
  AddEvent(QStringLiteral("output"), 0, strText);
}

void CHttpLineFeed::PressKey(int nAddress, const QString& strKey, const QString& strCommand,
                             const QString& strClient)
{
  if (!m_pDoc)
    return;
  const int nResult = m_pDoc->SendScaleCommand(nAddress, strCommand);
  const QString strText =
      CliString(nResult ? IDS_CLI_HTTP_KEY_SENT : IDS_CLI_HTTP_NOT_SENT)
          .arg(strClient, CliString(IDS_CLI_HTTP_KEY_WHAT).arg(strKey), Address(nAddress));
  CConsole::ErrLine(strText);
  AddEvent(QStringLiteral("control"), nAddress, strText);
}

void CHttpLineFeed::SendLimits(int nAddress, double dUnder, double dOver, double dTare, int nUnit,
                               const QString& strClient)
{
  if (!m_pDoc)
    return;
  // As the limits dialog stores them: one unit for all three, whole pounds for pounds and ounces.
  CWeightValue over;
  CWeightValue under;
  CWeightValue tare;
  for (CWeightValue* pValue : {&over, &under, &tare})
    pValue->m_nUnit = static_cast<quint8>(nUnit);
  if (nUnit == WEIGHT_UNIT_LB_OZ) {
    over.m_nPounds = static_cast<qint32>(dOver);
    under.m_nPounds = static_cast<qint32>(dUnder);
    tare.m_nPounds = static_cast<qint32>(dTare);
  } else {
    over.m_dValue = dOver;
    under.m_dValue = dUnder;
    tare.m_dValue = dTare;
  }
  const int nResult = m_pDoc->SendLimits(nAddress, over, under, tare);
  const QString strWhat = CliString(IDS_CLI_HTTP_LIMITS_WHAT)
                              .arg(dUnder)
                              .arg(dOver)
                              .arg(dTare)
                              .arg(CWeightValue::UnitText(nUnit));
  const QString strText = CliString(nResult ? IDS_CLI_HTTP_KEY_SENT : IDS_CLI_HTTP_NOT_SENT)
                              .arg(strClient, strWhat, Address(nAddress));
  CConsole::ErrLine(strText);
  AddEvent(QStringLiteral("control"), nAddress, strText);
}
