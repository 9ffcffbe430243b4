/*
 * Runs a demo that needs no hardware: it simulates the indicators on a pseudo-terminal, writes a
 * set-up file pointing at it, and runs that file in a headless session. The command line is
 * checked in full first, so a wrong one creates nothing. The bus has to be open before the set-up
 * is written, because its slave path goes into the file as the port.
 */
#include "cli/commands/DemoCommand.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/commands/RunCommand.h"
#include "cli/commands/TimingOption.h"
#include "cli/headless/HeadlessSession.h"
#include "cli/run/PlainRunObserver.h"
#include "cli/setup/SetupFile.h"
#include "core/doc/SignalWatcher.h"
#include "core/doc/WevoDoc.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "demo/DemoSetup.h"
#include "sim/SimBus.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Writes the demo set-up for the bus at strPort; false with the message in strError.
bool WriteSetup(const QString& strPath, const QString& strPort, const QString& strLogPath, QString& strError)
{
  // This document lives just long enough to be filled and saved; the session later loads the file
  // into one of its own.
  CWevoDoc doc(CMeasLeaderRegistry::DefaultSearchPatterns());
  if (CDemoSetup::Fill(doc, strPort, strLogPath) != DEMO_SETUP_OK) {
    strError = CliString(IDS_CLI_LEADER_MISSING);
    return false;
  }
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
  // Made before the bus and the files, so signals are already being watched while those are
  // prepared.
  CSignalWatcher watcher;
  if (!watcher.IsValid())
    return Failure(CliString(IDS_CLI_SIGNALS));
  CSimBus bus;
  if (!bus.OpenPty())
    return Failure(CliString(IDS_CLI_DEMO_FAILED).arg(CliString(IDS_CLI_DEMO_NO_PTY)));
  CDemoSetup::SetUpBus(bus);

  // The set-up and its log stay behind, so the log can be looked at after the demo.
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/wevo-demo-XXXXXX"));
  // Qt replaces the XXXXXX with random characters, so demos running side by side get separate
  // directories.
  if (!dir.isValid())
    return Failure(CliString(IDS_CLI_DEMO_FAILED).arg(dir.errorString()));
  // By default the directory would be deleted at each return below, the log with it.
  dir.setAutoRemove(false);
  const QString strSetupPath = dir.filePath(QStringLiteral("demo.rv3"));
  const QString strLogPath = dir.filePath(QStringLiteral("weighing.log"));
  if (!WriteSetup(strSetupPath, bus.SlavePath(), strLogPath, strError))
    return Failure(strError);

  CConsole::OutLine(CliString(IDS_CLI_DEMO_START).arg(bus.SlavePath()).arg(CDemoSetup::IndicatorCount()));
  CConsole::OutLine(CliString(IDS_CLI_DEMO_LOG).arg(strLogPath));
  CPlainRunObserver observer(false, CPlainRunObserver::STAMP_TIME);
  // Locals are destroyed in reverse order, so the session closes before the observer and the bus
  // go. Declared ahead of them, it would outlive the observer it reports to and the line it polls.
  CHeadlessSession session(&observer);
  // Open has already put its message on stderr, so only the code is passed on.
  nExit = session.Open(strSetupPath, eTiming);
  if (nExit != CLI_EXIT_OK)
    return nExit;
  return CRunCommand::RunUntilStopped(session, watcher, nMs);
}
