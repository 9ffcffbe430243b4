#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

constexpr int MQTT_PORT = 1883;
constexpr int MQTT_TLS_PORT = 8883;
constexpr int MQTT_DEFAULT_QOS = 1;
constexpr int MQTT_DEFAULT_KEEPALIVE = 60;
constexpr int MQTT_MIN_KEEPALIVE = 5;
constexpr int MQTT_MAX_KEEPALIVE = 3600;

// Where and how to connect, as the network thread needs it: the settings with their defaults
// filled in and the password read.
struct CMqttConnection
{
  QByteArray m_host;
  int m_nPort = MQTT_PORT;
  bool m_bTls = false;
  QByteArray m_caFile;
  QByteArray m_clientId;
  QByteArray m_username;
  QByteArray m_password;
  bool m_bPassword = false;
  int m_nKeepalive = MQTT_DEFAULT_KEEPALIVE;
  // The root every topic is published under, without a trailing slash.
  QByteArray m_topicRoot;
  int m_nQos = MQTT_DEFAULT_QOS;
};

// The publisher's settings as stored with the set-up, and the checks that keep a wrong one out.
// The password itself is never among them: only the file that holds it.
class CMqttConfig
{
public:
  // "mqtt://host:port" or "mqtts://host:port" (IPv6 in brackets; port optional): true with the
  // parts, else false.
  static bool ParseBroker(const QString& strUrl, QString& strHost, int& nPort, bool& bTls);
  // A topic root: not empty, no wildcard, NUL or control character, no trailing slash.
  static bool IsTopicRoot(const QString& strTopic);
  // Reads the password from strPath, a regular file of this process's user that neither group nor
  // others may read or write; one trailing line end is dropped. False with the reason in strError.
  static bool ReadPasswordFile(const QString& strPath, QByteArray& password, QString& strError);
  // A name fit for one topic level or a client id: '/', '+', '#' and control characters become '_'.
  static QString TopicLevel(const QString& strName);

  // Fills connection from the settings, taking strSetupName (the set-up file's name) for the
  // defaults of the topic root and client id; false with the reason in strError.
  bool Resolve(const QString& strSetupName, CMqttConnection& connection, QString& strError) const;

  QString m_strBroker;
  QString m_strTopic;
  QString m_strClientId;
  qint32 m_nQos = MQTT_DEFAULT_QOS;
  QString m_strUsername;
  QString m_strPasswordFile;
  QString m_strCaFile;
  qint32 m_nKeepalive = MQTT_DEFAULT_KEEPALIVE;
};
