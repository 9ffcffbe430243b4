// The two entry points the program looks the leader up by.
#include "core/measure/MeasLeaderContract.h"
#include "leaders/mqtt/MqttPublisher.h"
#include "leaders/mqtt/MqttStrings.h"

extern "C" {

Q_DECL_EXPORT void BrelixMlGetInfo(quint16* pId, QString* pName)
{
  *pId = MQTT_LEADER_ID;
  *pName = MQTT_DISPLAY_NAME;
}

Q_DECL_EXPORT CMeasurement* BrelixMlNew(CMeasLeaderHost* pHost)
{
  return new CMqttPublisher(pHost);
}
}
