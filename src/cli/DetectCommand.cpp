/*
 * Scans a serial line and prints the address of each indicator flagged as detected, then the
 * total. The options are applied to a line object that merely holds settings; its values go to the
 * scan, which fills a local scale table that the listing reads.
 */
#include "DetectCommand.h"

#include "CliStrings.h"
#include "Console.h"
#include "CoreStrings.h"
#include "LineOptions.h"
#include "doc/ScaleTable.h"
#include "line/IndicatorLine.h"
#include "line/ScaleDetection.h"

QString CDetectCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_DETECT);
}

void CDetectCommand::AddOptions(QCommandLineParser& parser)
{
  CLineOptions::AddTo(parser);
  parser.addOption(TraceOption());
}

int CDetectCommand::Execute(const QCommandLineParser& parser)
{
  QStringList none;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 0, none, nExit))
    return nExit;
  if (!CLineOptions::HasPort(parser))
    return UsageError(CliString(IDS_CLI_PORT_REQUIRED));
  // The line only carries the settings here, with its own defaults for what is not given.
  CIndicatorLine settings;
  QString strError;
  if (!CLineOptions::ApplyTo(parser, settings, strError))
    return UsageError(strError);

  // The trace switch has to be set before the scan makes its port, or the port would not see it.
  ApplyTrace(parser);
  CScaleDetection scan(settings.GetPortName(), settings.GetBaudRate(), settings.GetParity(),
                       settings.GetReplyTimeout(), settings.GetEolDelay());
  CScaleTable table;
  const int nFound = scan.Run(table);
  // The count and the port failure share one return value, so the failure is sorted out before
  // nFound is used as a number.
  if (nFound == DETECT_PORT_FAILED)
    return Failure(CoreString(IDS_ERROR_INIT_PORT));
  for (int nAddress = DETECT_FIRST_ADDRESS; nAddress <= DETECT_LAST_ADDRESS; ++nAddress) {
    if (table.GetScale(nAddress)->m_nFlags & SCALE_DETECTED)
      CConsole::OutLine(QStringLiteral("%1").arg(nAddress, 2, 10, QLatin1Char('0')));
  }
  CConsole::OutLine(CoreString(IDS_DEVICES_DETECTED).replace(QLatin1String("%i"), QString::number(nFound)));
  return CLI_EXIT_OK;
}
