#pragma once

// The contract a measurement leader module implements: two functions exported with C linkage
// under these names. A module links libwevo-core, so it can use CWeightValue and CArchive.

#include "core/measure/MeasLeaderHost.h"
#include "core/measure/Measurement.h"

#include <QtGlobal>

// Names under which the registry looks the two functions up.
#define MEAS_EXPORT_GET_INFO "BrelixMlGetInfo"
#define MEAS_EXPORT_NEW "BrelixMlNew"

extern "C" {
// Stores the leader's number at pId and its display name at pName. The result is ignored.
using BrelixMlGetInfoProc = void (*)(quint16* pId, QString* pName);
// A new measurement bound to pHost, owned by the caller; null when none can be made.
using BrelixMlNewProc = CMeasurement* (*)(CMeasLeaderHost* pHost);

Q_DECL_EXPORT void BrelixMlGetInfo(quint16* pId, QString* pName);
Q_DECL_EXPORT CMeasurement* BrelixMlNew(CMeasLeaderHost* pHost);
}
