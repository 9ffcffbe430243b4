#include "leaders/mqtt/MqttClient.h"

#include "leaders/mqtt/MqttPayload.h"
#include "leaders/mqtt/MqttStrings.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mosquitto.h>
#include <vector>

namespace {

// How long one turn of the network loop waits for the socket: the longest a stop or a message
// handed over while it waits is kept waiting.
constexpr int MQTT_LOOP_MS = 100;
// The system's certificate folder, for a TLS broker without a CA file of its own.
constexpr const char* MQTT_SYSTEM_CA_PATH = "/etc/ssl/certs";

void InitLibrary()
{
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

QString ResultText(int nResult, int nErrno)
{
  if (nResult == MOSQ_ERR_ERRNO)
    return QString::fromLocal8Bit(std::strerror(nErrno));
  return QString::fromUtf8(mosquitto_strerror(nResult));
}

} // namespace

CMqttClient::CMqttClient()
{
  InitLibrary();
}

CMqttClient::~CMqttClient()
{
  Stop();
}

bool CMqttClient::Start(const CMqttConnection& connection, EventFn fnEvent, QString& strError)
{
  Stop();
  m_connection = connection;
  m_fnEvent = std::move(fnEvent);
  m_pMosq = mosquitto_new(m_connection.m_clientId.constData(), true, this);
  if (!m_pMosq) {
    strError = ResultText(MOSQ_ERR_ERRNO, errno);
    return false;
  }
  // The library is told that another thread runs its loop, so publishing from the other threads
  // only queues the packet and never writes to the socket itself.
  mosquitto_threaded_set(m_pMosq, true);
  mosquitto_connect_callback_set(m_pMosq, &CMqttClient::OnConnect);
  mosquitto_disconnect_callback_set(m_pMosq, &CMqttClient::OnDisconnect);
  mosquitto_publish_callback_set(m_pMosq, &CMqttClient::OnPublish);
  const QByteArray status = CMqttPayload::StatusTopic(m_connection.m_topicRoot);
  int nResult = mosquitto_will_set(m_pMosq, status.constData(), static_cast<int>(MQTT_STATUS_OFFLINE.size()),
                                   MQTT_STATUS_OFFLINE.constData(), 1, true);
  if (nResult == MOSQ_ERR_SUCCESS && (!m_connection.m_username.isEmpty() || m_connection.m_bPassword))
    nResult = mosquitto_username_pw_set(
        m_pMosq, m_connection.m_username.isEmpty() ? nullptr : m_connection.m_username.constData(),
        m_connection.m_bPassword ? m_connection.m_password.constData() : nullptr);
  if (nResult == MOSQ_ERR_SUCCESS && m_connection.m_bTls) {
    const bool bOwnCa = !m_connection.m_caFile.isEmpty();
    nResult = mosquitto_tls_set(m_pMosq, bOwnCa ? m_connection.m_caFile.constData() : nullptr,
                                bOwnCa ? nullptr : MQTT_SYSTEM_CA_PATH, nullptr, nullptr, nullptr);
  }
  if (nResult != MOSQ_ERR_SUCCESS) {
    strError = ResultText(nResult, errno);
    mosquitto_destroy(m_pMosq);
    m_pMosq = nullptr;
    return false;
  }
  m_bStop = false;
  m_bConnected = false;
  m_bTrying = true;
  m_thread = std::thread(&CMqttClient::Run, this);
  return true;
}

void CMqttClient::Stop()
{
  if (m_thread.joinable()) {
    {
      std::lock_guard lock(m_mutex);
      m_bStop = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  if (m_pMosq) {
    mosquitto_destroy(m_pMosq);
    m_pMosq = nullptr;
  }
  // The password is not kept longer than the connection needs it.
  m_connection.m_password.fill('\0');
  m_connection.m_password.clear();
}

void CMqttClient::PublishRetained(const QByteArray& topic, const QByteArray& payload)
{
  std::lock_guard lock(m_mutex);
  m_retained[topic] = payload;
  if (m_bConnected && !m_bStop)
    PublishLocked(topic, payload, 1, true, nullptr);
}

int CMqttClient::PublishAndWait(const QByteArray& topic, const QByteArray& payload)
{
  std::unique_lock lock(m_mutex);
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(MQTT_PUBLISH_WAIT_MS);
  m_changed.wait_until(lock, tEnd, [this] { return m_bConnected || !m_bTrying || m_bStop; });
  if (!m_bConnected || m_bStop)
    return -1;
  const quint64 nEpoch = m_nEpoch;
  int nMid = 0;
  // Under the lock, so that the broker's answer cannot come before the id is waited for.
  if (mosquitto_publish(m_pMosq, &nMid, topic.constData(), static_cast<int>(payload.size()),
                        payload.constData(), m_connection.m_nQos, false) != MOSQ_ERR_SUCCESS)
    return -1;
  m_waiting.insert(nMid);
  m_changed.wait_until(lock, tEnd, [&] { return m_taken.count(nMid) > 0 || m_nEpoch != nEpoch || m_bStop; });
  const bool bTaken = m_taken.erase(nMid) > 0;
  m_waiting.erase(nMid);
  return bTaken ? 0 : -1;
}

bool CMqttClient::IsConnected() const
{
  std::lock_guard lock(m_mutex);
  return m_bConnected;
}

void CMqttClient::PublishLocked(const QByteArray& topic, const QByteArray& payload, int nQos, bool bRetain,
                                int* pMid)
{
  mosquitto_publish(m_pMosq, pMid, topic.constData(), static_cast<int>(payload.size()), payload.constData(),
                    nQos, bRetain);
}

bool CMqttClient::WaitRetry(int nMs)
{
  std::unique_lock lock(m_mutex);
  return !m_changed.wait_for(lock, std::chrono::milliseconds(nMs), [this] { return m_bStop; });
}

void CMqttClient::Run()
{
  int nDelayMs = MQTT_RETRY_FIRST_MS;
  for (;;) {
    {
      std::lock_guard lock(m_mutex);
      if (m_bStop)
        break;
      m_strRefused.clear();
      m_bTrying = true;
    }
    int nResult = mosquitto_connect_async(m_pMosq, m_connection.m_host.constData(), m_connection.m_nPort,
                                          m_connection.m_nKeepalive);
    int nErrno = errno;
    bool bWasConnected = false;
    bool bStop = false;
    while (nResult == MOSQ_ERR_SUCCESS) {
      nResult = mosquitto_loop(m_pMosq, MQTT_LOOP_MS, 1);
      nErrno = errno;
      std::lock_guard lock(m_mutex);
      bWasConnected = bWasConnected || m_bConnected;
      bStop = m_bStop;
      if (bStop)
        break;
    }
    if (bStop)
      break;
    QString strReason;
    {
      std::lock_guard lock(m_mutex);
      strReason = m_strRefused.isEmpty() ? ResultText(nResult, nErrno) : m_strRefused;
      m_bTrying = false;
    }
    m_changed.notify_all();
    m_fnEvent(false, strReason);
    // A connection that was made and then lost starts the pauses afresh; a broker that keeps
    // failing is asked less and less often.
    if (bWasConnected)
      nDelayMs = MQTT_RETRY_FIRST_MS;
    if (!WaitRetry(nDelayMs))
      break;
    if (!bWasConnected)
      nDelayMs = std::min(nDelayMs * 2, MQTT_RETRY_MAX_MS);
  }

  // A clean end says "offline" itself, since the broker sends the last will only for a lost one.
  int nMid = -1;
  {
    std::lock_guard lock(m_mutex);
    if (m_bConnected) {
      PublishLocked(CMqttPayload::StatusTopic(m_connection.m_topicRoot), MQTT_STATUS_OFFLINE, 1, true, &nMid);
      m_waiting.insert(nMid);
    }
  }
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(MQTT_STOP_WAIT_MS);
  while (nMid >= 0 && std::chrono::steady_clock::now() < tEnd) {
    {
      std::lock_guard lock(m_mutex);
      if (m_taken.count(nMid) || !m_bConnected)
        break;
    }
    if (mosquitto_loop(m_pMosq, MQTT_LOOP_MS, 1) != MOSQ_ERR_SUCCESS)
      break;
  }
  {
    std::lock_guard lock(m_mutex);
    m_waiting.erase(nMid);
    m_taken.erase(nMid);
  }
  mosquitto_disconnect(m_pMosq);
  // The DISCONNECT is written by the loop, which then closes the socket and reports no connection.
  while (std::chrono::steady_clock::now() < tEnd &&
         mosquitto_loop(m_pMosq, MQTT_LOOP_MS, 1) == MOSQ_ERR_SUCCESS) {
  }
}

void CMqttClient::OnConnect(mosquitto*, void* pSelf, int nResult)
{
  auto* pClient = static_cast<CMqttClient*>(pSelf);
  if (nResult != 0) {
    std::lock_guard lock(pClient->m_mutex);
    pClient->m_strRefused = QString::fromUtf8(mosquitto_connack_string(nResult));
    return;
  }
  {
    std::lock_guard lock(pClient->m_mutex);
    pClient->m_bConnected = true;
    pClient->m_bTrying = false;
    ++pClient->m_nEpoch;
    pClient->PublishLocked(CMqttPayload::StatusTopic(pClient->m_connection.m_topicRoot), MQTT_STATUS_ONLINE,
                           1, true, nullptr);
    // The latest state of each indicator, not its history: what changed while away is in it.
    for (const auto& [topic, payload] : pClient->m_retained)
      pClient->PublishLocked(topic, payload, 1, true, nullptr);
  }
  pClient->m_changed.notify_all();
  pClient->m_fnEvent(true, QString());
}

void CMqttClient::OnDisconnect(mosquitto*, void* pSelf, int)
{
  auto* pClient = static_cast<CMqttClient*>(pSelf);
  {
    std::lock_guard lock(pClient->m_mutex);
    pClient->m_bConnected = false;
    ++pClient->m_nEpoch;
  }
  pClient->m_changed.notify_all();
}

void CMqttClient::OnPublish(mosquitto*, void* pSelf, int nMid)
{
  auto* pClient = static_cast<CMqttClient*>(pSelf);
  {
    std::lock_guard lock(pClient->m_mutex);
    if (pClient->m_waiting.count(nMid))
      pClient->m_taken.insert(nMid);
  }
  pClient->m_changed.notify_all();
}
