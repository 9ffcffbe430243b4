/*
 * Builds the two ends of the demo from one table: SetUpBus creates the simulated indicators on the
 * bus, and Fill makes the set-up that polls them. Both walk DEMO_INDICATORS, so an address polled
 * is an address simulated as long as both are called. Fill then adds an output and a measurement
 * writing to it, once for the log file and once more for a window when a title is given.
 */
#include "demo/DemoSetup.h"

#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "demo/WeighingLogBuilder.h"
#include "sim/SimBus.h"

#include <iterator>

namespace {

// One simulated indicator of the demo and how the set-up polls it.
struct CDemoIndicator
{
  int nAddress;
  const char* pszName;
  // In kilograms whatever eUnit is: the bagging line shows grams but has 30.0 here.
  double dCapacityKg;
  SimUnit eUnit;
  int nDecimals;
  // Used by the set-up only; the simulated bus is not told about it.
  quint32 nRefreshMs;
  bool bFaulty;
};

constexpr CDemoIndicator DEMO_INDICATORS[] = {
    {3, "Hopper", 600.0, SimUnit::Kg, 2, 500, false},
    {8, "Bagging line", 30.0, SimUnit::G, 0, 250, false},
    {14, "Dock scale", 3000.0, SimUnit::Lb, 1, 1000, false},
    {21, "Spice dosing", 6.0, SimUnit::Oz, 1, 500, true},
};

// The weighing cycles run this much faster than a real plant's, so records come every few seconds.
constexpr double DEMO_SCENARIO_SPEED = 2.5;
const QString DEMO_LOG_MEASUREMENT = QStringLiteral("Weighing log");
// A measurement finds its output by name, so Fill gives the same constant to the output and to the
// builder.
const QString DEMO_LOG_OUTPUT = QStringLiteral("Log");
const QString DEMO_WINDOW_OUTPUT = QStringLiteral("Window");
const QString DEMO_WINDOW_MEASUREMENT = QStringLiteral("Weighing window");

} // namespace

int CDemoSetup::IndicatorCount()
{
  return static_cast<int>(std::size(DEMO_INDICATORS));
}

void CDemoSetup::SetUpBus(CSimBus& bus)
{
  for (const CDemoIndicator& indicator : DEMO_INDICATORS) {
    bus.AddIndicator(indicator.nAddress);
    // The scenario sets its fill weights from the capacity, so the capacity comes first.
    bus.SetCapacity(indicator.nAddress, indicator.dCapacityKg);
    bus.SetUnit(indicator.nAddress, indicator.eUnit, indicator.nDecimals);
    bus.SetScenario(indicator.nAddress, true, DEMO_SCENARIO_SPEED);
    if (indicator.bFaulty) {
      // Now and then a reply goes missing, arrives garbled or cut short.
      CSimFaults faults;
      // Per fault 5 %, 5 % and 3 %, few enough that most replies still arrive whole.
      faults.m_dDropProbability = 0.05;
      faults.m_dGarbleProbability = 0.05;
      faults.m_dCutProbability = 0.03;
      bus.SetFaults(indicator.nAddress, faults);
    }
  }
}

DemoSetupResult CDemoSetup::Fill(CWevoDoc& doc, const QString& strPort, const QString& strLogPath,
                                 const QString& strWindowTitle)
{
  doc.GetLine().SetPortName(strPort);
  for (const CDemoIndicator& indicator : DEMO_INDICATORS) {
    CScale* pScale = doc.GetScale(indicator.nAddress);
    pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    pScale->m_strName = QString::fromLatin1(indicator.pszName);
    pScale->m_nRefreshMs = indicator.nRefreshMs;
  }
  auto* pLog = new CFileOutput;
  pLog->m_strName = DEMO_LOG_OUTPUT;
  pLog->m_strFileName = strLogPath;
  doc.GetOutputs().Add(pLog);
  // On failure doc keeps the port, the scales and the output set so far, so the caller should
  // discard it.
  if (!CWeighingLogBuilder::Add(doc, DEMO_LOG_MEASUREMENT, DEMO_LOG_OUTPUT))
    return DEMO_SETUP_NO_LEADER;
  // Without a title the log file is the only output, and the set-up is complete here.
  if (strWindowTitle.isEmpty())
    return DEMO_SETUP_OK;

  auto* pWindow = new CDisplayOutput;
  pWindow->m_strName = DEMO_WINDOW_OUTPUT;
  pWindow->SetTitle(strWindowTitle);
  doc.GetOutputs().Add(pWindow);
  if (!CWeighingLogBuilder::Add(doc, DEMO_WINDOW_MEASUREMENT, DEMO_WINDOW_OUTPUT))
    return DEMO_SETUP_NO_LEADER;
  return DEMO_SETUP_OK;
}
