/*
 * Gives the display text of a health state; HEALTH_OFFLINE and unknown values share the default
 * branch.
 */
#include "core/health/IndicatorHealth.h"

#include "core/CoreStrings.h"

QString CIndicatorHealth::StateText(int nState)
{
  switch (nState) {
  case HEALTH_OK:
    return CoreString(IDS_HEALTH_OK);
  case HEALTH_COMM_ERROR:
    return CoreString(IDS_HEALTH_COMM_ERROR);
  case HEALTH_LATE_REPLIES:
    return CoreString(IDS_HEALTH_LATE_REPLIES);
  default:
    return CoreString(IDS_HEALTH_OFFLINE);
  }
}
