#pragma once

#include "core/doc/ScaleTable.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/MeasStateListener.h"
#include "core/measure/Measurement.h"
#include "leaders/mqtt/MqttClient.h"
#include "leaders/mqtt/MqttConfig.h"
#include "leaders/mqtt/MqttRecordTarget.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <array>
#include <memory>

class COutputDelivery;

// The leader's number in the document file.
constexpr quint16 MQTT_LEADER_ID = 3;
// The set-up file's record of the settings; raised when one is added.
constexpr quint32 MQTT_SERIAL_VERSION = 1;

// Publishes every printout record, and each indicator's live state, to an MQTT broker: records
// through a delivery with its own thread and spool (kept in order through an outage, published
// at least once), states retained and only when they change, and the line's status online and
// offline. Connects at the first reading or state after its set-up is loaded or changed; nothing
// here waits for the network. Nothing is taken from the broker.
class CMqttPublisher : public CMeasurement, public CMeasSettings, public CMeasStateListener
{
public:
  explicit CMqttPublisher(CMeasLeaderHost* pHost);
  // Lets the broker take what waits while it is connected, keeps the rest in the spool file for
  // the next start, then says "offline".
  ~CMqttPublisher() override;

  // Queues the record for the broker under a new id: 0, or -1 when it cannot be kept (no broker
  // set, spool full).
  int OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                CWeightValue tare, CReadingExtra* pExtra) override;
  // The settings dialog (the desktop program only); 0 after OK, -1 after Cancel or without windows.
  int Configure() override;
  quint16 GetLeaderId() const override { return MQTT_LEADER_ID; }
  // The name, a version, then every setting; never the password.
  void Serialize(CArchive& ar) override;

  QStringList GetSettingKeys() const override;
  QString GetSettingHelp(const QString& strKey) const override;
  QString GetSetting(const QString& strKey) const override;
  // A change takes effect at the next reading or state: the connection is made anew.
  bool SetSetting(const QString& strKey, const QString& strValue, QString& strError) override;

  void OnScaleStatus(int nAddress, const CScale& scale, const QDateTime& time) override;
  void OnScaleLimits(int nAddress, const CScale& scale, const QDateTime& time) override;
  void OnScaleCommError(int nAddress, bool bError, const QDateTime& lastGoodReply) override;

  // The spool file of the records for a broker and topic root.
  static QString GetSpoolPath(const QString& strBroker, const QByteArray& topicRoot);

  CMqttConfig m_config;

private:
  // What is known of one indicator, and what its state topic carries now.
  struct CIndicatorState
  {
    QJsonObject m_status;
    QJsonObject m_limits;
    bool m_bCommError = false;
    QDateTime m_lastGood;
    bool m_bKnown = false;
    QJsonObject m_published;
  };

  bool EnsureStarted();
  void StopPublishing();
  void OnConnectionEvent(bool bConnected, const QString& strReason);
  void PublishState(int nAddress);
  void Report(int nKind, qsizetype nRecords, const QString& strText);
  QString Target() const;

  CMqttClient m_client;
  CMqttRecordTarget m_target{&m_client};
  std::unique_ptr<COutputDelivery> m_pDelivery;
  // Lives on the user-interface thread: the network thread's events are posted to it.
  QObject m_context;
  bool m_bStarted = false;
  CMqttConnection m_connection;
  // The last settings error told, and whether a connection failure was told: each is told once.
  QString m_strSettingsError;
  bool m_bFailing = false;
  std::array<CIndicatorState, SCALE_TABLE_COUNT> m_states;
};
