/*
 * Finds the leader by its name, creates a measurement from it, configures that through its named
 * settings and hands it to the document.
 */
#include "demo/WeighingLogBuilder.h"

#include "core/doc/WevoDoc.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"

#include <memory>

namespace {

const QString WLB_LEADER_NAME = QStringLiteral("Weighing log");

} // namespace

bool CWeighingLogBuilder::Add(CWevoDoc& doc, const QString& strName, const QString& strOutput)
{
  const CMeasLeaderRegistry& leaders = doc.GetLeaders();
  for (int nIndex = 0; nIndex < leaders.GetCount(); ++nIndex) {
    quint16 nLeaderId = 0;
    QString strLeaderName;
    // The id needed to create the measurement is known only from this lookup; the first leader of
    // that name decides the result.
    if (!leaders.GetInfo(nIndex, nLeaderId, strLeaderName) || strLeaderName != WLB_LEADER_NAME)
      continue;
    std::unique_ptr<CMeasurement> pMeasurement(leaders.CreateInstance(nLeaderId));
    auto* pSettings = dynamic_cast<CMeasSettings*>(pMeasurement.get());
    QString strError;
    // The cast also gives null when no instance was created, so this one test covers both cases.
    if (!pSettings || !pSettings->SetSetting(QStringLiteral("output"), strOutput, strError) ||
        !pSettings->SetSetting(QStringLiteral("separator"), QStringLiteral(";"), strError))
      return false;
    pMeasurement->m_strName = strName;
    if (!doc.GetMeasurements().Add(pMeasurement.get()))
      return false;
    // Given up only after Add succeeded; on each earlier return the pointer still deletes the
    // measurement.
    pMeasurement.release();
    return true;
  }
  return false;
}
