/*
 * Scans a serial line for indicators, prints the addresses that answered and their count, and on
 * request stores the result in a set-up file. A local document carries the data throughout: it
 * takes its line settings from an existing set-up or its defaults, then from the options, and its
 * scale table receives the scan's answers. The settings must be final before the scan object is
 * built from them, and saving comes last, so an earlier failure leaves the file unwritten.
 */
#include "cli/commands/DetectCommand.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/commands/LineOptions.h"
#include "cli/commands/TimingOption.h"
#include "cli/headless/HeadlessPrompt.h"
#include "cli/setup/SetupFile.h"
#include "core/CoreStrings.h"
#include "core/doc/ScaleTable.h"
#include "core/doc/WevoDoc.h"
#include "core/health/EventTexts.h"
#include "core/line/IndicatorLine.h"
#include "core/line/ScaleDetection.h"
#include "core/measure/MeasLeaderRegistry.h"

#include <QFileInfo>

namespace {

const QString OPT_SAVE = QStringLiteral("save");

} // namespace

QString CDetectCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_DETECT);
}

void CDetectCommand::AddOptions(QCommandLineParser& parser)
{
  CLineOptions::AddTo(parser);
  parser.addOption(TraceOption());
  parser.addOption({OPT_SAVE, CliString(IDS_CLI_OPT_SAVE), QStringLiteral("FILE")});
  parser.addOption(CTimingOption::Option());
}

int CDetectCommand::Execute(const QCommandLineParser& parser)
{
  QStringList none;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 0, none, nExit))
    return nExit;
  const QString strSave = parser.value(OPT_SAVE);
  if (parser.isSet(OPT_SAVE) && strSave.isEmpty())
    return UsageError(CliString(IDS_CLI_BAD_VALUE).arg(OPT_SAVE, QString()));
  // An existing set-up brings its own line settings; the options given replace them.
  const bool bUpdate = !strSave.isEmpty() && QFileInfo::exists(strSave);
  // When updating, the port may come from the loaded set-up, so --port is required only without
  // one.
  if (!bUpdate && !CLineOptions::HasPort(parser))
    return UsageError(CliString(IDS_CLI_PORT_REQUIRED));

  // Stored measurements can only be read by the leaders that wrote them, so the search patterns
  // are needed only when a file is loaded.
  CWevoDoc doc(bUpdate ? CMeasLeaderRegistry::DefaultSearchPatterns() : QStringList());
  CHeadlessPrompt prompt;
  doc.SetPrompt(&prompt);
  QString strError;
  if (bUpdate && !CSetupFile::Load(doc, strSave, strError)) {
    if (!strError.isEmpty())
      CConsole::ErrLine(strError);
    return CLI_EXIT_FAILED;
  }
  CIndicatorLine& line = doc.GetLine();
  // A loaded on-line flag reads as on-line without an open port; the setters would open it.
  const bool bStoredOnline = line.IsOnline();
  line.SetStoredOnline(false);
  LineTiming eTiming = LINE_TIMING_DESCRIBED;
  if (!CLineOptions::ApplyTo(parser, line, strError) || !CTimingOption::Read(parser, eTiming, strError))
    return UsageError(strError);
  // Put back before the save, so that a scan does not change the on-line state kept in the file.
  line.SetStoredOnline(bStoredOnline);

  // Tracing covers only ports opened from then on, so this must precede the scan.
  ApplyTrace(parser);
  CScaleDetection scan(line.GetPortName(), line.GetBaudRate(), line.GetParity(), line.GetReplyTimeout(),
                       line.GetEolDelay());
  scan.SetTiming(eTiming);
  CScaleTable& table = doc.GetScaleTable();
  const int nFound = scan.Run(table);
  if (nFound == DETECT_PORT_FAILED)
    return PortFailure(scan.GetPortErrorText());
  // The addresses found, as the desktop's event log names them.
  for (int nAddress : table.GetDetected(nFound))
    CConsole::OutLine(CEventTexts::Address(nAddress));
  CConsole::OutLine(CoreString(IDS_DEVICES_DETECTED).replace(QLatin1String("%i"), QString::number(nFound)));
  // A scan cut short by a lost line found too little; it is not saved over a set-up.
  if (scan.GetLineLostAt() > 0) {
    // The address is padded to two digits: 7 is shown as 07.
    CConsole::ErrLine(CoreString(IDS_DETECT_LINE_LOST).arg(scan.GetLineLostAt(), 2, 10, QLatin1Char('0')));
    return CLI_EXIT_FAILED;
  }
  if (!strSave.isEmpty() && !CSetupFile::Save(doc, strSave, strError))
    return Failure(strError);
  return CLI_EXIT_OK;
}
