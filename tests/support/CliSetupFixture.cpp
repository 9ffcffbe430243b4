/*
 * Builds a document in memory from the fixture's fields and saves it through OnSaveDocument, so a
 * test reads a file made by the core's own code; each output is added before the Weighing log that
 * names it.
 */
#include "tests/support/CliSetupFixture.h"

#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "core/output/SerialOutput.h"
#include "demo/WeighingLogBuilder.h"

bool CRunSetup::Write(const QString& strPath) const
{
  CWevoDoc doc({QStringLiteral(WEVO_BIN_DIR "/*.mlp")});
  doc.GetLine().SetPortName(m_strPort);
  doc.GetLine().SetReplyTimeout(m_nReplyTimeout);
  doc.GetLine().SetStoredOnline(m_bOnline);
  for (const CFixtureScale& scale : m_scales) {
    CScale* pScale = doc.GetScale(scale.nAddress);
    pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    pScale->m_strName = scale.strName;
    pScale->m_nRefreshMs = scale.nRefreshMs;
  }
  // An empty path leaves out both the output and its measurement. The text "Log" ties the two
  // together, so it must stay the same in both places.
  if (!m_strLogPath.isEmpty()) {
    auto* pLog = new CFileOutput;
    pLog->m_strName = QStringLiteral("Log");
    pLog->m_strFileName = m_strLogPath;
    doc.GetOutputs().Add(pLog);
    if (!CWeighingLogBuilder::Add(doc, QStringLiteral("File log"), QStringLiteral("Log")))
      return false;
  }
  if (m_bDisplay) {
    auto* pScreen = new CDisplayOutput;
    pScreen->m_strName = QStringLiteral("Screen");
    doc.GetOutputs().Add(pScreen);
    if (!CWeighingLogBuilder::Add(doc, QStringLiteral("Screen log"), QStringLiteral("Screen")))
      return false;
  }
  // No measurement is added here, so nothing in this set-up names "Port2".
  if (!m_strSerialOutputPort.isEmpty()) {
    auto* pPort = new CSerialOutput;
    pPort->m_strName = QStringLiteral("Port2");
    pPort->m_strPort = m_strSerialOutputPort;
    doc.GetOutputs().Add(pPort);
  }
  return doc.OnSaveDocument(strPath);
}
