#include "DemoCommand.h"

#include "CliStrings.h"
#include "Console.h"
#include "HeadlessSession.h"
#include "PlainRunObserver.h"
#include "RunCommand.h"
#include "SetupFile.h"
#include "SignalWatcher.h"
#include "SimBus.h"
#include "TimingOption.h"
#include "doc/Archive.h"
#include "doc/Scale.h"
#include "doc/WevoDoc.h"
#include "line/IndicatorLine.h"
#include "measure/MeasLeaderRegistry.h"
#include "measure/Measurement.h"
#include "measure/MeasurementMap.h"
#include "output/FileOutput.h"
#include "output/OutputMap.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

namespace {

// One simulated indicator of the demo and how the set-up polls it.
struct CDemoIndicator
{
  int nAddress;
  const char* pszName;
  double dCapacityKg;
  SimUnit eUnit;
  int nDecimals;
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
const QString DEMO_LEADER_NAME = QStringLiteral("Weighing log");
const QString DEMO_OUTPUT_NAME = QStringLiteral("Log");

void SetUpBus(CSimBus& bus)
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
      faults.m_dDropProbability = 0.05;
      faults.m_dGarbleProbability = 0.05;
      faults.m_dCutProbability = 0.03;
      bus.SetFaults(indicator.nAddress, faults);
    }
  }
}

// A "Weighing log" measurement writing to strOutput. Its settings are given the way the leader
// reads them from a set-up file: its name, its output's name and its separator.
CMeasurement* CreateWeighingLog(const CMeasLeaderRegistry& leaders, const QString& strOutput)
{
  for (int nIndex = 0; nIndex < leaders.GetCount(); ++nIndex) {
    quint16 nLeaderId = 0;
    QString strLeaderName;
    if (!leaders.GetInfo(nIndex, nLeaderId, strLeaderName) || strLeaderName != DEMO_LEADER_NAME)
      continue;
    CMeasurement* pMeasurement = leaders.CreateInstance(nLeaderId);
    if (!pMeasurement)
      return nullptr;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
      CArchive store(&buffer, ARCHIVE_STORE);
      store << DEMO_LEADER_NAME << strOutput << QStringLiteral(";");
    }
    buffer.seek(0);
    CArchive load(&buffer, ARCHIVE_LOAD);
    pMeasurement->Serialize(load);
    return pMeasurement;
  }
  return nullptr;
}

// Writes the demo set-up for the bus at strPort; false with the message in strError.
bool WriteSetup(const QString& strPath, const QString& strPort, const QString& strLogPath, QString& strError)
{
  CWevoDoc doc(CMeasLeaderRegistry::DefaultSearchPatterns());
  doc.GetLine().SetPortName(strPort);
  for (const CDemoIndicator& indicator : DEMO_INDICATORS) {
    CScale* pScale = doc.GetScale(indicator.nAddress);
    pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    pScale->m_strName = QString::fromLatin1(indicator.pszName);
    pScale->m_nRefreshMs = indicator.nRefreshMs;
  }
  auto* pLog = new CFileOutput;
  pLog->m_strName = DEMO_OUTPUT_NAME;
  pLog->m_strFileName = strLogPath;
  doc.GetOutputs().Add(pLog);
  CMeasurement* pMeasurement = CreateWeighingLog(doc.GetLeaders(), DEMO_OUTPUT_NAME);
  if (!pMeasurement) {
    strError = CliString(IDS_CLI_LEADER_MISSING);
    return false;
  }
  doc.GetMeasurements().Add(pMeasurement);
  return CSetupFile::Save(doc, strPath, strError);
}

} // namespace

QString CDemoCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_DEMO);
}

void CDemoCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addOption(DurationOption());
  parser.addOption(TraceOption());
  parser.addOption(CTimingOption::Option());
}

int CDemoCommand::Execute(const QCommandLineParser& parser)
{
  QStringList none;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 0, none, nExit))
    return nExit;
  qint64 nMs = -1;
  if (!ReadDuration(parser, nMs, nExit))
    return nExit;
  LineTiming eTiming = LINE_TIMING_DESCRIBED;
  QString strError;
  if (!CTimingOption::Read(parser, eTiming, strError))
    return UsageError(strError);

  ApplyTrace(parser);
  CSignalWatcher watcher;
  if (!watcher.IsValid())
    return Failure(CliString(IDS_CLI_SIGNALS));
  CSimBus bus;
  if (!bus.OpenPty())
    return Failure(CliString(IDS_CLI_DEMO_FAILED).arg(CliString(IDS_CLI_DEMO_NO_PTY)));
  SetUpBus(bus);

  // The set-up and its log stay behind, so the log can be looked at after the demo.
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/wevo-demo-XXXXXX"));
  if (!dir.isValid())
    return Failure(CliString(IDS_CLI_DEMO_FAILED).arg(dir.errorString()));
  dir.setAutoRemove(false);
  const QString strSetupPath = dir.filePath(QStringLiteral("demo.rv3"));
  const QString strLogPath = dir.filePath(QStringLiteral("weighing.log"));
  if (!WriteSetup(strSetupPath, bus.SlavePath(), strLogPath, strError))
    return Failure(strError);

  CConsole::OutLine(CliString(IDS_CLI_DEMO_START).arg(bus.SlavePath()).arg(std::size(DEMO_INDICATORS)));
  CConsole::OutLine(CliString(IDS_CLI_DEMO_LOG).arg(strLogPath));
  CPlainRunObserver observer(false, CPlainRunObserver::STAMP_TIME);
  CHeadlessSession session(&observer);
  nExit = session.Open(strSetupPath, eTiming);
  if (nExit != CLI_EXIT_OK)
    return nExit;
  return CRunCommand::RunUntilStopped(session, watcher, nMs);
}
