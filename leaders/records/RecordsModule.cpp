// The two entry points the program looks the leader up by.
#include "core/measure/MeasLeaderContract.h"
#include "leaders/records/Records.h"
#include "leaders/records/RecordsStrings.h"

extern "C" {

Q_DECL_EXPORT void BrelixMlGetInfo(quint16* pId, QString* pName)
{
  *pId = RECS_LEADER_ID;
  *pName = RECS_DISPLAY_NAME;
}

Q_DECL_EXPORT CMeasurement* BrelixMlNew(CMeasLeaderHost* pHost)
{
  return new CRecords(pHost);
}
}
