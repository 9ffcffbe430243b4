/*
 * Writes a fresh set-up file from nothing but the command line. The document starts empty, takes
 * the line settings that were given and is saved last, so a refused option or an existing file
 * leaves the disk as it was.
 */
#include "cli/commands/NewCommand.h"

#include "cli/CliStrings.h"
#include "cli/commands/LineOptions.h"
#include "cli/setup/SetupFile.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"

#include <QFileInfo>

QString CNewCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_NEW);
}

void CNewCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("FILE"), CliString(IDS_CLI_ARG_FILE_WRITE));
  CLineOptions::AddTo(parser);
  parser.addOption({QStringLiteral("online"), CliString(IDS_CLI_OPT_ONLINE)});
  parser.addOption({QStringLiteral("force"), CliString(IDS_CLI_OPT_FORCE)});
}

int CNewCommand::Execute(const QCommandLineParser& parser)
{
  QStringList files;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 1, files, nExit))
    return nExit;

  // A set-up made by hand is not lost to a command repeated from the shell's history.
  if (!parser.isSet(QStringLiteral("force")) && QFileInfo::exists(files.first()))
    return Failure(CliString(IDS_CLI_FILE_EXISTS).arg(files.first()));

  // An empty set-up needs no measurement leaders.
  CWevoDoc doc{QStringList()};
  QString strError;
  // Options not given keep the defaults of the new document's line.
  if (!CLineOptions::ApplyTo(parser, doc.GetLine(), strError))
    return UsageError(strError);
  // Set after ApplyTo, whose setters count on an off-line line; only the stored flag changes here.
  if (parser.isSet(QStringLiteral("online")))
    doc.GetLine().SetStoredOnline(true);
  if (!CSetupFile::Save(doc, files.first(), strError))
    return Failure(strError);
  return CLI_EXIT_OK;
}
