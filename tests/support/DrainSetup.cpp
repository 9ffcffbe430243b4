/*
 * Fills an open document in place and saves nothing; the measurement finds its output through the
 * name "Log", which must stay the same in both places below.
 */
#include "tests/support/DrainSetup.h"

#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "demo/WeighingLogBuilder.h"

bool CDrainSetup::Fill(CWevoDoc& doc, const QString& strLogPath)
{
  CScale* pScale = doc.GetScale(5);
  pScale->m_nFlags = SCALE_CONFIGURED;
  pScale->m_strName = QStringLiteral("Silo");
  auto* pLog = new CFileOutput;
  pLog->m_strName = QStringLiteral("Log");
  pLog->m_strFileName = strLogPath;
  doc.GetOutputs().Add(pLog);
  return CWeighingLogBuilder::Add(doc, QStringLiteral("Weighings"), QStringLiteral("Log"));
}
