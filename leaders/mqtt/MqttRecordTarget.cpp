/*
 * Splits a block back into topic and payload, then publishes it and returns the client's answer to
 * the delivery.
 */
#include "leaders/mqtt/MqttRecordTarget.h"

#include "leaders/mqtt/MqttClient.h"
#include "leaders/mqtt/MqttPayload.h"

int CMqttRecordTarget::Write(const char* pData, quint32 nLength)
{
  QByteArray topic;
  QByteArray payload;
  if (!CMqttPayload::SplitBlock(QByteArray(pData, static_cast<qsizetype>(nLength)), topic, payload))
    return 0;
  return m_pClient->PublishAndWait(topic, payload);
}
