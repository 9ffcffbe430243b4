#pragma once

#include "core/output/DeliveryTarget.h"

class CMqttClient;

// Where the record delivery writes: each block (topic and text, see CMqttPayload::Block) is
// published and counts as written only once the broker took it, so a record lost on the way is
// tried again and reaches the broker at least once.
class CMqttRecordTarget : public CDeliveryTarget
{
public:
  explicit CMqttRecordTarget(CMqttClient* pClient) : m_pClient(pClient) {}

  // The client reconnects by itself: nothing to do.
  int Open() override { return 0; }
  // 0 when the broker took the record; -1 when not connected, refused or not answered in time. A
  // block that is no record is dropped as written, since trying it again would stop every later
  // one.
  int Write(const char* pData, quint32 nLength) override;

private:
  CMqttClient* m_pClient;
};
