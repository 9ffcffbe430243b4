/*
 * Edits the line settings stored in a set-up file. Change sets the on-line flag aside, lets the
 * shared line options do their work, and puts the flag back, as it was or as the options ask.
 */
#include "cli/commands/SetLineCommand.h"

#include "cli/CliStrings.h"
#include "cli/commands/LineOptions.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"

QString CSetLineCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_SET_LINE);
}

void CSetLineCommand::AddObjectOptions(QCommandLineParser& parser)
{
  CLineOptions::AddTo(parser);
  parser.addOption({QStringLiteral("online"), CliString(IDS_CLI_OPT_ONLINE)});
  parser.addOption({QStringLiteral("offline"), CliString(IDS_CLI_OPT_OFFLINE)});
}

bool CSetLineCommand::CheckOptions(const QCommandLineParser& parser, int& nExit) const
{
  return OneAtMost(parser, {QStringLiteral("online"), QStringLiteral("offline")}, nExit);
}

int CSetLineCommand::Change(CWevoDoc& doc, const QCommandLineParser& parser, const QString&)
{
  CIndicatorLine& line = doc.GetLine();
  // A loaded on-line flag reads as on-line without an open port; the setters would open it.
  bool bOnline = line.IsOnline();
  line.SetStoredOnline(false);
  QString strError;
  if (!CLineOptions::ApplyTo(parser, line, strError))
    return Refuse(strError);
  // CheckOptions allows one of the two at most, so their order here does not matter; with neither,
  // the flag read at the start stays.
  if (parser.isSet(QStringLiteral("online")))
    bOnline = true;
  else if (parser.isSet(QStringLiteral("offline")))
    bOnline = false;
  line.SetStoredOnline(bOnline);
  return CLI_EXIT_OK;
}
