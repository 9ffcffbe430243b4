/*
 * Publishes weighing records and the live state of the indicators to an MQTT broker. Readings
 * become blocks submitted to the output delivery with its spool file, while states go straight to
 * the client as retained messages, where only the latest counts. Both paths begin with
 * EnsureStarted, which sets up client and delivery at the first use; StopPublishing takes them
 * down, and a changed setting does so too, so that the next use starts with the new settings.
 * Events of the network thread are queued to m_context before they touch the publisher's fields.
 */
#include "leaders/mqtt/MqttPublisher.h"

#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/doc/Scale.h"
#include "core/measure/MeasLeaderHost.h"
#include "core/output/OutputDeliveries.h"
#include "core/output/OutputDelivery.h"
#include "core/output/OutputSpool.h"
#include "core/weight/WeightValue.h"
#include "leaders/mqtt/MqttPayload.h"
#include "leaders/mqtt/MqttPublisherDlg.h"
#include "leaders/mqtt/MqttStrings.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>

namespace {

// Blanks around the number are allowed, and nResult is written only on success: with limits 0 and
// 2, " 2 " gives 2, while "3" and "x" leave it as it was.
bool ParseInt(const QString& strValue, int nMin, int nMax, qint32& nResult)
{
  bool bOk = false;
  const int nValue = strValue.trimmed().toInt(&bOk);
  if (!bOk || nValue < nMin || nValue > nMax)
    return false;
  nResult = nValue;
  return true;
}

bool HasControl(const QString& strText)
{
  return std::any_of(strText.cbegin(), strText.cend(),
                     [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// An invalid time becomes JSON null, so the member is present in the message either way.
QJsonValue UtcOrNull(const QDateTime& time)
{
  return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null);
}

} // namespace

CMqttPublisher::CMqttPublisher(CMeasLeaderHost* pHost) : CMeasurement(pHost) {}

CMqttPublisher::~CMqttPublisher()
{
  // The document that would show a report may be half gone by now: what the delivery says at
  // its end goes to stderr only.
  if (m_pDelivery)
    QObject::disconnect(m_pDelivery.get(), nullptr, nullptr, nullptr);
  StopPublishing();
}

QString CMqttPublisher::Target() const
{
  return m_strName;
}

void CMqttPublisher::Report(int nKind, qsizetype nRecords, const QString& strText)
{
  // Without a host there is nobody to show the report, so its text goes to the log.
  if (m_pHost)
    m_pHost->Report(nKind, Target(), nRecords, strText);
  else
    qWarning("%s", qPrintable(strText));
}

QString CMqttPublisher::GetSpoolPath(const QString& strBroker, const QByteArray& topicRoot)
{
  // The same broker and root lead to the same file after a restart, so records left there are
  // found again; another broker or root gets a file of its own. The line feeds keep the parts
  // apart, so that "ab" with "c" and "a" with "bc" give different keys.
  const QByteArray key = "mqtt\n" + strBroker.toUtf8() + '\n' + topicRoot;
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20);
  return COutputDeliveries::GetSpoolDirectory() + QStringLiteral("/mqtt-") + QString::fromLatin1(hash) +
         QStringLiteral(".spool");
}

bool CMqttPublisher::EnsureStarted()
{
  if (m_bStarted)
    return true;
  QString strError;
  // An empty broker is a valid stored setting but not one to start with, so it is refused here and
  // not in SetSetting.
  bool bOk = !m_config.m_strBroker.isEmpty();
  if (!bOk)
    strError = MQTT_NO_BROKER.arg(m_strName);
  else
    bOk = m_config.Resolve(m_pHost ? m_pHost->GetSetupName() : QString(), m_connection, strError);
  if (bOk) {
    // Events come on the network thread; they are handled on this one.
    bOk = m_client.Start(
        m_connection,
        [this](bool bConnected, const QString& strReason) {
          // The strings are captured by value because the call runs later, when the network
          // thread's own are gone. Qt drops a queued call whose context object has been destroyed.
          QMetaObject::invokeMethod(
              &m_context, [this, bConnected, strReason] { OnConnectionEvent(bConnected, strReason); },
              Qt::QueuedConnection);
        },
        strError);
  }
  // The password is the client's now; no copy stays here.
  m_connection.m_password.fill('\0');
  m_connection.m_password.clear();
  if (!bOk) {
    // Each reading or state tries to start again, so the same reason is reported once and a
    // different one anew.
    if (strError != m_strSettingsError)
      Report(OUTPUT_REPORT_FAILED, 0, MQTT_REPORT_SETTINGS.arg(m_strName, strError));
    m_strSettingsError = strError;
    return false;
  }
  // After a good start the same error counts as new and is reported again.
  m_strSettingsError.clear();
  m_pDelivery = std::make_unique<COutputDelivery>(&m_target);
  // With m_context as the receiver, a report emitted on another thread is queued to the thread
  // m_context lives in.
  QObject::connect(m_pDelivery.get(), &COutputDelivery::Reported, &m_context,
                   [this](int nKind, qsizetype nRecords, const QString&, const QString& strUnkept) {
                     static const std::map<int, QString> texts = {
                         {OUTPUT_REPORT_FAILED, MQTT_REPORT_FAILED},
                         {OUTPUT_REPORT_RECOVERED, MQTT_REPORT_RECOVERED},
                         {OUTPUT_REPORT_SPOOL_FULL, MQTT_REPORT_SPOOL_FULL},
                         {OUTPUT_REPORT_LOST, MQTT_REPORT_LOST},
                         {OUTPUT_REPORT_KEPT, MQTT_REPORT_KEPT},
                         {OUTPUT_REPORT_NOT_KEPT, MQTT_REPORT_NOT_KEPT},
                     };
                     // A kind without a text in the table is passed over silently.
                     const auto it = texts.find(nKind);
                     if (it == texts.end())
                       return;
                     QString strText = it->second.arg(m_strName).arg(nRecords);
                     // Records held in memory only are lost with the program: the user is told why.
                     if (!strUnkept.isEmpty())
                       strText += QLatin1Char(' ') + MQTT_REPORT_UNKEPT.arg(strUnkept);
                     Report(nKind, nRecords, strText);
                   });
  // Started after the connect above, since a report emitted before it would reach nobody. The path
  // needs the resolved root, which may be a default and not the setting itself.
  m_pDelivery->Start(GetSpoolPath(m_config.m_strBroker, m_connection.m_topicRoot));
  // Set before the states are published: PublishState calls EnsureStarted again, and with the flag
  // still false that call would start everything a second time.
  m_bStarted = true;
  // What is known already is the retained state of a new connection too.
  for (int nAddress = SCALE_FIRST_ADDRESS; nAddress < SCALE_FIRST_ADDRESS + SCALE_TABLE_COUNT; ++nAddress) {
    if (m_states[nAddress - SCALE_FIRST_ADDRESS].m_bKnown) {
      // PublishState skips content equal to what was last sent. An empty object equals no state,
      // so each known one is handed to the new connection even if nothing changed.
      m_states[nAddress - SCALE_FIRST_ADDRESS].m_published = QJsonObject();
      PublishState(nAddress);
    }
  }
  return true;
}

void CMqttPublisher::StopPublishing()
{
  if (m_pDelivery) {
    // The delivery ends before the client, because its thread waits in the client's PublishAndWait
    // and needs the client until it is done.
    m_pDelivery->Stop();
    m_pDelivery.reset();
  }
  m_client.Stop();
  m_bStarted = false;
  // The next connection is judged afresh: its first failure is reported even if the last one ended
  // in an outage.
  m_bFailing = false;
}

void CMqttPublisher::OnConnectionEvent(bool bConnected, const QString& strReason)
{
  const QString strBroker = m_config.m_strBroker;
  if (bConnected) {
    // Only a connection that follows a reported failure is worth a message; an ordinary first one
    // stays silent.
    if (m_bFailing)
      Report(OUTPUT_REPORT_RECOVERED, 0, MQTT_REPORT_CONNECTED.arg(m_strName, strBroker));
    m_bFailing = false;
    return;
  }
  // Once per outage, with the first reason: the tries that follow are not told.
  if (m_bFailing)
    return;
  m_bFailing = true;
  Report(OUTPUT_REPORT_FAILED, 0, MQTT_REPORT_CONNECT_FAILED.arg(m_strName, strBroker, strReason));
}

int CMqttPublisher::OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                              CWeightValue tare, CReadingExtra*)
{
  // When the start fails the reading is not spooled: -1 goes back to the caller and no record is
  // made.
  if (!EnsureStarted())
    return -1;
  // The id and the time are fixed here, once per reading. They travel inside the block, so a
  // record sent late or again still has the same id and the time of its weighing.
  const QByteArray payload =
      CMqttPayload::Record(QUuid::createUuid().toString(QUuid::WithoutBraces),
                           QDateTime::currentDateTimeUtc(), nAddress, strScaleName, gross, tare, net);
  const QByteArray block =
      CMqttPayload::Block(CMqttPayload::RecordTopic(m_connection.m_topicRoot, nAddress), payload);
  // The result tells how the submission went, not whether the broker has the record.
  return m_pDelivery->Submit(block.constData(), static_cast<quint32>(block.size()));
}

void CMqttPublisher::OnScaleStatus(int nAddress, const CScale& scale, const QDateTime& time)
{
  // nAddress must lie in the scale table, from SCALE_FIRST_ADDRESS on; the first address uses
  // element 0.
  CIndicatorState& state = m_states[nAddress - SCALE_FIRST_ADDRESS];
  state.m_status = CMqttPayload::Status(scale);
  // A status that comes with a communication error still updates the display and lamps, but does
  // not count as a good reply.
  if (!scale.m_bCommError)
    state.m_lastGood = time;
  state.m_bKnown = true;
  PublishState(nAddress);
}

void CMqttPublisher::OnScaleLimits(int nAddress, const CScale& scale, const QDateTime& time)
{
  CIndicatorState& state = m_states[nAddress - SCALE_FIRST_ADDRESS];
  QJsonObject limits = CMqttPayload::Limits(scale);
  // Limits leaves the decimals out, so they are added before the object is stored. It is kept
  // apart from the status, and a new status does not wipe it.
  limits.insert(QStringLiteral("decimals"), scale.m_nLimitDecimals);
  state.m_limits = limits;
  if (!scale.m_bCommError)
    state.m_lastGood = time;
  state.m_bKnown = true;
  PublishState(nAddress);
}

void CMqttPublisher::OnScaleCommError(int nAddress, bool bError, const QDateTime& lastGoodReply)
{
  CIndicatorState& state = m_states[nAddress - SCALE_FIRST_ADDRESS];
  state.m_bCommError = bError;
  // The caller's time is taken as it is, even if invalid; the message then says null for
  // "lastGoodReply".
  state.m_lastGood = lastGoodReply;
  state.m_bKnown = true;
  PublishState(nAddress);
}

void CMqttPublisher::PublishState(int nAddress)
{
  // The callers store the new state before they come here, so when the start fails nothing is
  // lost: the next start publishes what is known.
  if (!EnsureStarted())
    return;
  CIndicatorState& state = m_states[nAddress - SCALE_FIRST_ADDRESS];
  QJsonObject content{
      {QStringLiteral("version"), MQTT_PAYLOAD_VERSION},
      {QStringLiteral("address"), nAddress},
      {QStringLiteral("name"), m_pHost ? m_pHost->GetScaleName(nAddress) : QString()},
      {QStringLiteral("commError"), state.m_bCommError},
  };
  // The status members stand at the top level of the message beside address and name, so a new
  // member in CMqttPayload::Status must not reuse one of the keys above, or it would replace it.
  for (auto it = state.m_status.constBegin(); it != state.m_status.constEnd(); ++it)
    content.insert(it.key(), it.value());
  // Until the first limits arrive the message has no "limits" member at all.
  if (!state.m_limits.isEmpty())
    content.insert(QStringLiteral("limits"), state.m_limits);
  // The times are not part of a change: a state that only got younger is not sent again.
  if (content == state.m_published)
    return;
  // Remembered before the times go in; with them inside, the comparison above would find a change
  // at every call. Three equal replies in a row thus send one message, whose "time" is that of the
  // first.
  state.m_published = content;
  content.insert(QStringLiteral("time"), UtcOrNull(QDateTime::currentDateTimeUtc()));
  content.insert(QStringLiteral("lastGoodReply"), UtcOrNull(state.m_lastGood));
  m_client.PublishRetained(CMqttPayload::StateTopic(m_connection.m_topicRoot, nAddress),
                           QJsonDocument(content).toJson(QJsonDocument::Compact));
}

int CMqttPublisher::Configure()
{
  // A run without windows (the command line) has no application for a dialog.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return -1;
  CMqttPublisherDlg dlg(m_strName, *this);
  if (dlg.exec() != QDialog::Accepted)
    return -1;
  // Accepting the dialog without a change also returns 0, but leaves the set-up unmarked.
  if (dlg.IsChanged() && m_pHost)
    m_pHost->SetModified();
  return 0;
}

QStringList CMqttPublisher::GetSettingKeys() const
{
  // A new key needs its branch in GetSetting and SetSetting, its help text and its place in
  // Serialize as well. SetSetting also lists these keys in its message for an unknown one.
  return {MQTT_KEY_BROKER,   MQTT_KEY_TOPIC,         MQTT_KEY_CLIENT_ID, MQTT_KEY_QOS,
          MQTT_KEY_USERNAME, MQTT_KEY_PASSWORD_FILE, MQTT_KEY_CA_FILE,   MQTT_KEY_KEEPALIVE};
}

QString CMqttPublisher::GetSettingHelp(const QString& strKey) const
{
  static const std::map<QString, QString> help = {
      {MQTT_KEY_BROKER, MQTT_HELP_BROKER},       {MQTT_KEY_TOPIC, MQTT_HELP_TOPIC},
      {MQTT_KEY_CLIENT_ID, MQTT_HELP_CLIENT_ID}, {MQTT_KEY_QOS, MQTT_HELP_QOS},
      {MQTT_KEY_USERNAME, MQTT_HELP_USERNAME},   {MQTT_KEY_PASSWORD_FILE, MQTT_HELP_PASSWORD_FILE},
      {MQTT_KEY_CA_FILE, MQTT_HELP_CA_FILE},     {MQTT_KEY_KEEPALIVE, MQTT_HELP_KEEPALIVE},
  };
  const auto it = help.find(strKey);
  // An unknown key gives an empty text here and in GetSetting; SetSetting is the one that reports
  // it as an error.
  return it == help.end() ? QString() : it->second;
}

QString CMqttPublisher::GetSetting(const QString& strKey) const
{
  if (strKey == MQTT_KEY_BROKER)
    return m_config.m_strBroker;
  if (strKey == MQTT_KEY_TOPIC)
    return m_config.m_strTopic;
  if (strKey == MQTT_KEY_CLIENT_ID)
    return m_config.m_strClientId;
  if (strKey == MQTT_KEY_QOS)
    return QString::number(m_config.m_nQos);
  if (strKey == MQTT_KEY_USERNAME)
    return m_config.m_strUsername;
  if (strKey == MQTT_KEY_PASSWORD_FILE)
    return m_config.m_strPasswordFile;
  if (strKey == MQTT_KEY_CA_FILE)
    return m_config.m_strCaFile;
  if (strKey == MQTT_KEY_KEEPALIVE)
    return QString::number(m_config.m_nKeepalive);
  return QString();
}

bool CMqttPublisher::SetSetting(const QString& strKey, const QString& strValue, QString& strError)
{
  // Changes go to a copy, so a refused value leaves both the settings and a running connection as
  // they were.
  CMqttConfig config = m_config;
  if (strKey == MQTT_KEY_BROKER) {
    QString strHost;
    int nPort = 0;
    bool bTls = false;
    // An empty value is accepted and clears the setting; publishing then stops until a broker is
    // named.
    if (!strValue.isEmpty() && !CMqttConfig::ParseBroker(strValue, strHost, nPort, bTls)) {
      strError = MQTT_BAD_BROKER.arg(strValue);
      return false;
    }
    config.m_strBroker = strValue;
  } else if (strKey == MQTT_KEY_TOPIC) {
    // Empty means the default root, which Resolve makes from the set-up's name.
    if (!strValue.isEmpty() && !CMqttConfig::IsTopicRoot(strValue)) {
      strError = MQTT_BAD_TOPIC.arg(strValue);
      return false;
    }
    config.m_strTopic = strValue;
  } else if (strKey == MQTT_KEY_CLIENT_ID) {
    if (HasControl(strValue)) {
      strError = MQTT_BAD_CLIENT_ID.arg(strValue);
      return false;
    }
    config.m_strClientId = strValue;
  } else if (strKey == MQTT_KEY_QOS) {
    if (!ParseInt(strValue, 0, 2, config.m_nQos)) {
      strError = MQTT_BAD_QOS.arg(strValue);
      return false;
    }
  } else if (strKey == MQTT_KEY_USERNAME) {
    config.m_strUsername = strValue;
  } else if (strKey == MQTT_KEY_PASSWORD_FILE) {
    QByteArray password;
    // Checked now, so that a file others may read is refused when it is named, not at the run.
    if (!strValue.isEmpty() && !CMqttConfig::ReadPasswordFile(strValue, password, strError))
      return false;
    // The password was read only for the check. Resolve reads the file again at each start, so a
    // password changed in the file counts from the next start on.
    password.fill('\0');
    config.m_strPasswordFile = strValue;
  } else if (strKey == MQTT_KEY_CA_FILE) {
    if (!strValue.isEmpty() && !QFileInfo(strValue).isReadable()) {
      strError = MQTT_CA_UNREADABLE.arg(strValue);
      return false;
    }
    config.m_strCaFile = strValue;
  } else if (strKey == MQTT_KEY_KEEPALIVE) {
    if (!ParseInt(strValue, MQTT_MIN_KEEPALIVE, MQTT_MAX_KEEPALIVE, config.m_nKeepalive)) {
      strError = MQTT_BAD_KEEPALIVE.arg(strValue);
      return false;
    }
  } else {
    strError = MQTT_UNKNOWN_SETTING.arg(strKey, GetSettingKeys().join(QStringLiteral(", ")));
    return false;
  }
  // Reached only by an accepted value. Even setting the same value again ends a running
  // connection.
  m_config = config;
  // The next reading or state connects with what is set now.
  if (m_bStarted)
    StopPublishing();
  return true;
}

void CMqttPublisher::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // The reading below takes the fields in this same order, so a change here needs the same
    // change there. The password's path is stored, not the password.
    ar << m_strName << MQTT_SERIAL_VERSION << m_config.m_strBroker << m_config.m_strTopic
       << m_config.m_strClientId << m_config.m_nQos << m_config.m_strUsername << m_config.m_strPasswordFile
       << m_config.m_strCaFile << m_config.m_nKeepalive;
    return;
  }
  quint32 nVersion = 0;
  // Read into a fresh object, so that a refused record leaves the settings in use untouched.
  CMqttConfig config;
  ar >> m_strName >> nVersion >> config.m_strBroker >> config.m_strTopic >> config.m_strClientId >>
      config.m_nQos >> config.m_strUsername >> config.m_strPasswordFile >> config.m_strCaFile >>
      config.m_nKeepalive;
  // A newer set-up's record or a damaged one is refused rather than run with settings it lacks.
  if (nVersion != MQTT_SERIAL_VERSION || config.m_nQos < 0 || config.m_nQos > 2 ||
      config.m_nKeepalive < MQTT_MIN_KEEPALIVE || config.m_nKeepalive > MQTT_MAX_KEEPALIVE)
    throw CArchiveException(CArchiveException::badSchema, ar.GetFilePath());
  // The numbers have been checked above; the broker text is checked when Resolve runs at the next
  // start.
  m_config = config;
  if (m_bStarted)
    StopPublishing();
}
