/*
 * Turns the state of the attached document into JSON objects and signals what changed, while each
 * observer call is first forwarded to the next observer. Indicators and the line are compared with
 * the copies last sent, events are filtered by their sequence number, and readings go out every
 * time. Control requests run the other way, into the document, and their outcome is written to its
 * event log. Without a document the forwarding goes on, but indicator, line and event updates and
 * control requests do nothing.
 */
#include "cli/http/HttpLineFeed.h"

#include "cli/CliStrings.h"
#include "cli/setup/JsonEncoder.h"
#include "cli/setup/SetupNames.h"
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/health/EventEntry.h"
#include "core/health/EventLog.h"
#include "core/health/EventTexts.h"
#include "core/health/LineHealth.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/weight/WeightValue.h"
#include "records/RecordDatabase.h"

#include <QFileInfo>

namespace {

// The states as the API names them.
QString StateKey(int nState)
{
  switch (nState) {
  case HEALTH_OK:
    return QStringLiteral("ok");
  case HEALTH_COMM_ERROR:
    return QStringLiteral("commError");
  case HEALTH_LATE_REPLIES:
    return QStringLiteral("lateReplies");
  // A state without a case of its own is reported as offline.
  default:
    return QStringLiteral("offline");
  }
}

QString LineStateKey(int nState)
{
  switch (nState) {
  case LINE_HEALTH_ONLINE:
    return QStringLiteral("online");
  case LINE_HEALTH_LOST:
    return QStringLiteral("lost");
  default:
    return QStringLiteral("offline");
  }
}

QString IsoTime(const QDateTime& time)
{
  // Sent in UTC, so 14:30 at two hours ahead of UTC reads 12:30 with a Z. An invalid time becomes
  // an empty string, which keeps the key in the object.
  return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// A weight as the front panel's strips show it: its number, one blank, its unit.
QString StripText(const CWeightValue& value)
{
  // Formatting is done on a copy because the caller's value is const.
  CWeightValue shown = value;
  shown.Format();
  return shown.m_strNumber.trimmed() + QLatin1Char(' ') + shown.m_strUnit;
}

// The leader that keeps every record in a database, and its setting that names the database.
constexpr quint16 HTTP_RECORDS_LEADER_ID = 2;
const QString HTTP_RECORDS_DATABASE_KEY = QStringLiteral("database");

} // namespace

QJsonObject CHttpLineFeed::WeightObject(const CWeightValue& value)
{
  QJsonObject weight = CJsonEncoder::Weight(value);
  // The key is there for an invalid weight too, with an empty text, so readers need not test for
  // it.
  weight.insert(QStringLiteral("text"), value.m_bValid ? StripText(value) : QString());
  return weight;
}

QString CHttpLineFeed::RecordsDatabase(CWevoDoc& doc)
{
  const CMeasurementMap& measurements = doc.GetMeasurements();
  // GetNext moves the position on, and a negative one ends the search. The first measurement that
  // fits decides; later ones are not looked at.
  for (qsizetype nPosition = measurements.GetStartPosition(); nPosition >= 0;) {
    CMeasurement* pMeasurement = measurements.GetNext(nPosition);
    // Not every measurement need have settings, so the cast may give null. Both the leader's id
    // and the settings are required below before the database name is read.
    auto* pSettings = dynamic_cast<CMeasSettings*>(pMeasurement);
    if (pMeasurement->GetLeaderId() != HTTP_RECORDS_LEADER_ID || !pSettings)
      continue;
    // As the leader itself does: the default file named after the set-up when none is set.
    const QString strDatabase = pSettings->GetSetting(HTTP_RECORDS_DATABASE_KEY);
    return strDatabase.isEmpty() ? CRecordDatabase::DefaultPath(doc.GetHost().GetSetupName()) : strDatabase;
  }
  return QString();
}

CHttpLineFeed::CHttpLineFeed(CRunObserver* pNext, QObject* pParent)
    : QObject(pParent), m_pNext(pNext ? pNext : &m_quiet)
{
}

void CHttpLineFeed::Attach(CWevoDoc* pDoc)
{
  // Must be set before the Publish calls below, which return at once without a document.
  m_pDoc = pDoc;
  CLineHealth& health = pDoc->GetHealth();
  connect(&health, &CLineHealth::RowChanged, this, &CHttpLineFeed::PublishIndicator);
  connect(&health, &CLineHealth::IndicatorsChanged, this, &CHttpLineFeed::PublishIndicators);
  connect(&health, &CLineHealth::LineChanged, this, &CHttpLineFeed::PublishLine);
  const QString strDatabase = RecordsDatabase(*pDoc);
  if (!strDatabase.isEmpty())
    emit RecordsDatabaseFound(strDatabase);
  PublishLine();
  PublishIndicators();
  // Catches up on events logged before the feed was attached. They pass through the same number
  // filter as live ones, so none is sent twice.
  for (const CEventEntry& entry : pDoc->GetEvents().GetSince(0))
    PublishEvent(entry);
}

void CHttpLineFeed::Detach()
{
  // Cuts only the health table's connections to this feed. The pointer is cleared afterwards, so a
  // second Detach does nothing and later observer calls no longer touch the document.
  if (m_pDoc)
    disconnect(&m_pDoc->GetHealth(), nullptr, this, nullptr);
  m_pDoc = nullptr;
}

QJsonObject CHttpLineFeed::IndicatorObject(int nAddress, const CScale& scale, const CIndicatorHealth* pHealth)
{
  QJsonObject indicator = CJsonEncoder::StatusEvent(nAddress, scale);
  // The status event supplies the common fields; its event key is taken out because this object
  // describes a state, not something that happened.
  indicator.remove(QStringLiteral("event"));
  const int nState = pHealth ? pHealth->m_nState : HEALTH_OFFLINE;
  indicator.insert(QStringLiteral("id"), CEventTexts::Address(nAddress));
  indicator.insert(QStringLiteral("name"), scale.m_strName);
  indicator.insert(QStringLiteral("state"), StateKey(nState));
  // The same words as the desktop's Indicators window, with the time the state began.
  QString strStateText;
  // An indicator in order gets an empty text. Otherwise the state's words are used, with the local
  // time of day added only when the start of the state is known.
  if (nState != HEALTH_OK)
    strStateText = pHealth && pHealth->m_since.isValid()
                       ? CliString(IDS_CLI_HTTP_STATE_SINCE)
                             .arg(CIndicatorHealth::StateText(nState),
                                  pHealth->m_since.toString(QStringLiteral("HH:mm:ss")))
                       : CIndicatorHealth::StateText(nState);
  indicator.insert(QStringLiteral("stateText"), strStateText);
  // Without a health row these keys are left out altogether rather than sent as zero, so a reader
  // must allow for their absence.
  if (pHealth) {
    indicator.insert(QStringLiteral("since"), IsoTime(pHealth->m_since));
    indicator.insert(QStringLiteral("lastGood"), IsoTime(pHealth->m_lastGood));
    indicator.insert(QStringLiteral("exchanges"), qint64(pHealth->m_nExchanges));
    indicator.insert(QStringLiteral("failures"), qint64(pHealth->m_nFailures));
    indicator.insert(QStringLiteral("lateReplies"), qint64(pHealth->m_nLateReplies));
    // The day is the machine's local date when the object is built, unlike the times above, which
    // are given in UTC.
    indicator.insert(QStringLiteral("recordsToday"), pHealth->GetRecordsOn(QDate::currentDate()));
  }

  // The strips of the panel: all four empty unless both limits and the tare are known.
  const bool bLimits = scale.m_over.m_bValid && scale.m_under.m_bValid && scale.m_tare.m_bValid;
  CWeightValue accept = scale.m_over;
  // Halfway between the two limits' m_dValue: 10 and 20 give 15. The other fields stay as copied
  // from the over limit.
  accept.m_dValue = (scale.m_under.m_dValue + scale.m_over.m_dValue) / 2.0;
  const QJsonObject limits{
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
  // An address needs both a scale record and a health row to be published; if either is missing,
  // nothing is sent and the last copy stays.
  const CIndicatorHealth* pHealth = m_pDoc->GetHealth().GetRow(nAddress);
  if (!pScale || !pHealth)
    return;
  const QJsonObject indicator = IndicatorObject(nAddress, *pScale, pHealth);
  // An address not sent before yields an empty object here, which differs from any built one, so
  // the first publish goes out. Polls that change nothing end here.
  if (m_sent.value(nAddress) == indicator)
    return;
  // Stored before the signal, so that a directly connected slot that leads back here finds the
  // current copy.
  m_sent.insert(nAddress, indicator);
  emit IndicatorChanged(nAddress, indicator);
}

void CHttpLineFeed::PublishIndicators()
{
  if (!m_pDoc)
    return;
  const QList<int> addresses = m_pDoc->GetHealth().GetAddresses();
  // Drops what is no longer in the health table: with 1, 2 and 3 sent and only 1 and 3 left, 2 is
  // signalled as removed. Forgetting its copy also means that it is sent in full should it come
  // back.
  for (auto it = m_sent.begin(); it != m_sent.end();) {
    if (addresses.contains(it.key())) {
      ++it;
      continue;
    }
    // The key must be read before erase, which invalidates this iterator and returns the next one.
    emit IndicatorRemoved(it.key());
    it = m_sent.erase(it);
  }
  // Run for the remaining addresses as well as new ones; the comparison in PublishIndicator holds
  // back those that have not changed.
  for (int nAddress : addresses)
    PublishIndicator(nAddress);
}

void CHttpLineFeed::PublishLine()
{
  if (!m_pDoc)
    return;
  const CLineHealth& health = m_pDoc->GetHealth();
  const CIndicatorLine& line = m_pDoc->GetLine();
  // The set-up is given by its file name only, without the folder.
  const QJsonObject lineObject{
      {QStringLiteral("setup"), QFileInfo(m_pDoc->GetPathName()).fileName()},
      {QStringLiteral("port"), line.GetPortName()},
      {QStringLiteral("baud"), qint64(line.GetBaudRate())},
      {QStringLiteral("dataBits"), line.GetDataBits()},
      {QStringLiteral("parity"), CSetupNames::Name(SETUP_PARITY, line.GetParity())},
      {QStringLiteral("state"), LineStateKey(health.GetLineState())},
      {QStringLiteral("online"), health.GetLineState() == LINE_HEALTH_ONLINE},
      {QStringLiteral("text"), health.GetLineText()},
      {QStringLiteral("indicators"), health.GetIndicatorCount()},
      {QStringLiteral("failing"), health.GetFailingCount()},
  };
  // m_line starts out empty, so the first call sends the line; after that, only a difference in
  // one of these fields does.
  if (lineObject == m_line)
    return;
  m_line = lineObject;
  emit LineChanged(lineObject);
}

void CHttpLineFeed::PublishEvent(const CEventEntry& entry)
{
  // The log's own numbers, so that "since" means the same here as in the log.
  if (entry.m_nSeq <= m_nLastEvent)
    return;
  // The number only rises: after 7, another 7 or a 5 has been dropped above, and 8 becomes the new
  // last. This is what keeps Attach and OnEvent from sending the same entry twice.
  m_nLastEvent = entry.m_nSeq;
  QJsonObject event{
      {QStringLiteral("seq"), entry.m_nSeq},
      {QStringLiteral("time"), IsoTime(entry.m_time)},
      {QStringLiteral("kind"), CEventEntry::KindKey(entry.m_nKind)},
      {QStringLiteral("text"), entry.m_strText},
  };
  // For an address of 0 or below the key is left out, so readers must not expect it in every
  // event.
  if (entry.m_nAddress > 0)
    event.insert(QStringLiteral("address"), entry.m_nAddress);
  emit EventAdded(event);
}

// The scale passed in goes to the next observer only. The published object is built from the
// document's own record for the address.
void CHttpLineFeed::OnStatus(int nAddress, const CScale& scale)
{
  m_pNext->OnStatus(nAddress, scale);
  PublishIndicator(nAddress);
}

void CHttpLineFeed::OnLimits(int nAddress, const CScale& scale)
{
  m_pNext->OnLimits(nAddress, scale);
  PublishIndicator(nAddress);
}

void CHttpLineFeed::OnReading(int nAddress, const QString& strScaleName, const CWeightValue& gross,
                              const CWeightValue& tare, const CWeightValue& net)
{
  m_pNext->OnReading(nAddress, strScaleName, gross, tare, net);
  // Not compared with the reading before: two equal weighings are two records. The time is that of
  // this call, since a reading arrives without one.
  emit RecordAdded(QJsonObject{
      {QStringLiteral("time"), IsoTime(QDateTime::currentDateTime())},
      {QStringLiteral("address"), nAddress},
      {QStringLiteral("id"), CEventTexts::Address(nAddress)},
      {QStringLiteral("scale"), strScaleName},
      {QStringLiteral("gross"), WeightObject(gross)},
      {QStringLiteral("tare"), WeightObject(tare)},
      {QStringLiteral("net"), WeightObject(net)},
  });
}

// Forwarded only. Traffic, display texts, late replies and output reports have no signal of their
// own in this feed.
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
}

void CHttpLineFeed::OnOutputReport(int nKind, const QString& strOutputName, qsizetype nRecords,
                                   const QString& strText)
{
  m_pNext->OnOutputReport(nKind, strOutputName, nRecords, strText);
}

void CHttpLineFeed::OnEvent(const CEventEntry& entry)
{
  m_pNext->OnEvent(entry);
  // The next observer has the event by now even when no document is attached; only the signal
  // depends on one.
  if (m_pDoc)
    PublishEvent(entry);
}

void CHttpLineFeed::PressKey(int nAddress, const QString& strKey, const QString& strCommand,
                             const QString& strClient)
{
  if (!m_pDoc)
    return;
  // strCommand is what goes to the indicator, while strKey serves only to name the key in the log.
  // A result of 0 counts as not sent.
  const bool bSent = m_pDoc->SendScaleCommand(nAddress, strCommand) != 0;
  // Logged whether or not the command was sent, with bSent telling the two apart.
  m_pDoc->GetEvents().Add(EVENT_REMOTE_CONTROL, nAddress,
                          CEventTexts::RemoteKey(strClient, strKey, nAddress, bSent));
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
  // The unit is narrowed to 8 bits, so the caller must pass a code that fits.
  for (CWeightValue* pValue : {&over, &under, &tare})
    pValue->m_nUnit = static_cast<quint8>(nUnit);
  if (nUnit == WEIGHT_UNIT_LB_OZ) {
    // The conversion cuts off the fraction rather than rounding: 12.7 becomes 12.
    over.m_nPounds = static_cast<qint32>(dOver);
    under.m_nPounds = static_cast<qint32>(dUnder);
    tare.m_nPounds = static_cast<qint32>(dTare);
  } else {
    over.m_dValue = dOver;
    under.m_dValue = dUnder;
    tare.m_dValue = dTare;
  }
  // The document takes the over limit first, while this method takes the under limit first; all
  // three are plain weights, so the compiler would not notice a swap.
  const bool bSent = m_pDoc->SendLimits(nAddress, over, under, tare) != 0;
  const QString strLimits = CliString(IDS_CLI_HTTP_LIMITS_WHAT)
                                .arg(dUnder)
                                .arg(dOver)
                                .arg(dTare)
                                .arg(CWeightValue::UnitText(nUnit));
  // As with keys, the log entry is made for limits that could not be sent as well.
  m_pDoc->GetEvents().Add(EVENT_REMOTE_CONTROL, nAddress,
                          CEventTexts::RemoteLimits(strClient, strLimits, nAddress, bSent));
}
