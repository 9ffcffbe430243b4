#pragma once

// Adds the "Weighing log" to a document as a stored set-up gives it, for tests that follow a
// printout to its log.

#include "core/doc/Archive.h"
#include "core/doc/WevoDoc.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"

#include <QBuffer>

// doc's only leader must be the Weighing log; the measurement strName writes to strOutput.
inline bool AddWeighingLog(CWevoDoc& doc, const QString& strName, const QString& strOutput)
{
  CMeasLeaderRegistry& leaders = doc.GetLeaders();
  quint16 nLeaderId = 0;
  QString strLeaderName;
  if (leaders.GetCount() != 1 || !leaders.GetInfo(0, nLeaderId, strLeaderName))
    return false;
  CMeasurement* pMeasurement = leaders.CreateInstance(nLeaderId);
  if (!pMeasurement)
    return false;
  // The measurement's stored form: name, output, separator.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  {
    CArchive store(&buffer, ARCHIVE_STORE);
    store << strName << strOutput << QStringLiteral(";");
  }
  buffer.seek(0);
  CArchive load(&buffer, ARCHIVE_LOAD);
  pMeasurement->Serialize(load);
  doc.GetMeasurements().Add(pMeasurement);
  return true;
}
