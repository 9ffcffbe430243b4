#pragma once

#include "leaders/mqtt/MqttConfig.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

struct mosquitto;

// The first pause after a failed connection; each further failure doubles it up to the longest.
constexpr int MQTT_RETRY_FIRST_MS = 1000;
constexpr int MQTT_RETRY_MAX_MS = 60000;
// How long a record publish waits for the broker to take it before it counts as failed.
constexpr int MQTT_PUBLISH_WAIT_MS = 10000;
// How long stopping waits for the "offline" status to reach the broker.
constexpr int MQTT_STOP_WAIT_MS = 2000;

// One connection to a broker on a network thread of its own (libmosquitto), which connects,
// reconnects after a pause that grows while it fails, and publishes "online" as the retained
// status with "offline" as its last will. The other threads only hand it messages: no call blocks
// on the network except PublishAndWait, which the record delivery's thread makes.
class CMqttClient
{
public:
  // Connected (true) or not, and the reason of a failure, on the network thread.
  using EventFn = std::function<void(bool bConnected, const QString& strReason)>;

  CMqttClient();
  CMqttClient(const CMqttClient&) = delete;
  CMqttClient& operator=(const CMqttClient&) = delete;
  // Stop().
  ~CMqttClient();

  // Starts the network thread for connection; fnEvent is told every connection and every failure.
  // False (with the library's reason) when the client cannot be set up at all.
  bool Start(const CMqttConnection& connection, EventFn fnEvent, QString& strError);
  // Publishes "offline" when connected, disconnects and ends the thread.
  void Stop();
  // Keeps payload as the retained message of topic and publishes it when connected; every
  // reconnect publishes the latest again. Returns at once.
  void PublishRetained(const QByteArray& topic, const QByteArray& payload);
  // Publishes a message that is not retained at the connection's quality of service and waits
  // until the broker took it (for QoS 0: until it was sent), at most MQTT_PUBLISH_WAIT_MS or
  // until the connection drops or Stop begins: 0 taken, -1 not. While a connection attempt is
  // under way it waits for the attempt first; without a connection and none being tried, -1 at once.
  int PublishAndWait(const QByteArray& topic, const QByteArray& payload);
  bool IsConnected() const;

private:
  void Run();
  bool WaitRetry(int nMs);
  void PublishLocked(const QByteArray& topic, const QByteArray& payload, int nQos, bool bRetain, int* pMid);
  static void OnConnect(mosquitto* pMosq, void* pSelf, int nResult);
  static void OnDisconnect(mosquitto* pMosq, void* pSelf, int nResult);
  static void OnPublish(mosquitto* pMosq, void* pSelf, int nMid);

  CMqttConnection m_connection;
  EventFn m_fnEvent;
  mosquitto* m_pMosq = nullptr;
  std::thread m_thread;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bStop = false;
  bool m_bConnected = false;
  // A connection attempt is under way: a record waits for its outcome instead of failing at once.
  bool m_bTrying = false;
  // Counts the connections made and lost, so that a wait sees that its connection went.
  quint64 m_nEpoch = 0;
  // The broker's answer to the last CONNECT when it refused, else empty.
  QString m_strRefused;
  // Message ids a PublishAndWait waits for, and those of them the broker took.
  std::set<int> m_waiting;
  std::set<int> m_taken;
  // The latest retained message of each topic.
  std::map<QByteArray, QByteArray> m_retained;
};
