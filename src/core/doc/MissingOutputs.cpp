/*
 * Looks for output names in measurement settings that match no output of the document. Warnings
 * walks the measurement collection, asks Find about each entry and turns a non-empty answer into a
 * text.
 */
#include "core/doc/MissingOutputs.h"

#include "core/CoreStrings.h"
#include "core/doc/WevoDoc.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"

QString CMissingOutputs::Find(CWevoDoc& doc, const CMeasurement& measurement)
{
  // The cast gives null for a measurement that does not offer its settings by name; like an absent
  // key, that counts as nothing missing.
  const auto* pSettings = dynamic_cast<const CMeasSettings*>(&measurement);
  const QString strKey = QString::fromLatin1(MEAS_SETTING_OUTPUT);
  if (!pSettings || !pSettings->GetSettingKeys().contains(strKey))
    return QString();
  const QString strOutput = pSettings->GetSetting(strKey);
  return strOutput.isEmpty() || doc.FindOutput(strOutput) ? QString() : strOutput;
}

QStringList CMissingOutputs::Warnings(CWevoDoc& doc)
{
  QStringList warnings;
  const CMeasurementMap& measurements = doc.GetMeasurements();
  // GetNext moves nPosition on, so the loop has no step of its own; a negative position ends it.
  for (qsizetype nPosition = measurements.GetStartPosition(); nPosition >= 0;) {
    const CMeasurement* pMeasurement = measurements.GetNext(nPosition);
    const QString strOutput = Find(doc, *pMeasurement);
    if (!strOutput.isEmpty())
      warnings << CoreString(IDS_MEAS_OUTPUT_MISSING).arg(pMeasurement->m_strName, strOutput);
  }
  return warnings;
}

QStringList CMissingOutputs::OutputNames(CWevoDoc& doc)
{
  QStringList names;
  for (qsizetype nPosition = doc.GetFirstOutputPosition(); nPosition >= 0;)
    names << doc.GetNextOutputName(nPosition);
  names.sort();
  return names;
}
