// The two entry points the program looks the leader up by.
#include "core/measure/MeasLeaderContract.h"
#include "leaders/weighing-log/WeighingLog.h"
#include "leaders/weighing-log/WeighingLogStrings.h"

extern "C" {

Q_DECL_EXPORT void BrelixMlGetInfo(quint16* pId, QString* pName)
{
  *pId = WLOG_LEADER_ID;
  *pName = WLOG_DISPLAY_NAME;
}

Q_DECL_EXPORT CMeasurement* BrelixMlNew(CMeasLeaderHost* pHost)
{
  return new CWeighingLog(pHost);
}
}
