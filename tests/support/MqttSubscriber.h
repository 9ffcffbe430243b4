#pragma once

// A subscriber for the tests: a libmosquitto client on its own thread that keeps every message of
// a topic filter with its retained flag, so a test reads back what a publisher sent. Header-only,
// tests alone.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <mosquitto.h>
#include <mutex>

struct CMqttMessage
{
  QByteArray m_topic;
  QByteArray m_payload;
  bool m_bRetained = false;
  QJsonObject Json() const { return QJsonDocument::fromJson(m_payload).object(); }
};

class CMqttSubscriber
{
public:
  // With a client id the broker keeps the session, so that messages published while this one is
  // away (a broker restart) reach it when it is back; without, it sees only what comes while it is
  // connected, and the retained messages.
  explicit CMqttSubscriber(const QByteArray& clientId = {})
  {
    mosquitto_lib_init();
    m_pMosq = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.constData(), clientId.isEmpty(), this);
    mosquitto_connect_callback_set(m_pMosq, &CMqttSubscriber::OnConnect);
    mosquitto_message_callback_set(m_pMosq, &CMqttSubscriber::OnMessage);
  }
  CMqttSubscriber(const CMqttSubscriber&) = delete;
  CMqttSubscriber& operator=(const CMqttSubscriber&) = delete;
  ~CMqttSubscriber()
  {
    mosquitto_disconnect(m_pMosq);
    mosquitto_loop_stop(m_pMosq, false);
    mosquitto_destroy(m_pMosq);
  }

  // Connects as strUser and subscribes to filter once connected (again after a reconnect); true
  // when the connection was started. Subscribed says when the broker confirmed it.
  bool Start(quint16 nPort, const QString& strUser, const QString& strPassword, const QByteArray& filter)
  {
    m_filter = filter;
    mosquitto_username_pw_set(m_pMosq, strUser.toUtf8().constData(), strPassword.toUtf8().constData());
    mosquitto_subscribe_callback_set(m_pMosq, &CMqttSubscriber::OnSubscribe);
    mosquitto_reconnect_delay_set(m_pMosq, 1, 2, false);
    return mosquitto_connect_async(m_pMosq, "127.0.0.1", nPort, 30) == MOSQ_ERR_SUCCESS &&
           mosquitto_loop_start(m_pMosq) == MOSQ_ERR_SUCCESS;
  }

  bool Subscribed() const
  {
    std::lock_guard lock(m_mutex);
    return m_bSubscribed;
  }
  QList<CMqttMessage> Messages() const
  {
    std::lock_guard lock(m_mutex);
    return m_messages;
  }
  // The messages of exactly topic, in arrival order.
  QList<CMqttMessage> On(const QByteArray& topic) const
  {
    QList<CMqttMessage> result;
    for (const CMqttMessage& message : Messages()) {
      if (message.m_topic == topic)
        result << message;
    }
    return result;
  }

private:
  static void OnConnect(mosquitto* pMosq, void* pSelf, int nResult)
  {
    if (nResult == 0)
      mosquitto_subscribe(pMosq, nullptr, static_cast<CMqttSubscriber*>(pSelf)->m_filter.constData(), 1);
  }
  static void OnSubscribe(mosquitto*, void* pSelf, int, int, const int*)
  {
    auto* pSubscriber = static_cast<CMqttSubscriber*>(pSelf);
    std::lock_guard lock(pSubscriber->m_mutex);
    pSubscriber->m_bSubscribed = true;
  }
  static void OnMessage(mosquitto*, void* pSelf, const mosquitto_message* pMessage)
  {
    auto* pSubscriber = static_cast<CMqttSubscriber*>(pSelf);
    CMqttMessage message;
    message.m_topic = QByteArray(pMessage->topic);
    message.m_payload = QByteArray(static_cast<const char*>(pMessage->payload), pMessage->payloadlen);
    message.m_bRetained = pMessage->retain;
    std::lock_guard lock(pSubscriber->m_mutex);
    pSubscriber->m_messages << message;
  }

  mosquitto* m_pMosq = nullptr;
  QByteArray m_filter;
  mutable std::mutex m_mutex;
  bool m_bSubscribed = false;
  QList<CMqttMessage> m_messages;
};
