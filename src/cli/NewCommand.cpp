/*
 * Creates a set-up file from the line options alone: they are applied to the line of an empty
 * document, which is then saved. A bad option ends the command before the save, so no file is
 * written.
 */
#include "NewCommand.h"

#include "CliStrings.h"
#include "LineOptions.h"
#include "doc/WevoDoc.h"
#include "line/IndicatorLine.h"

QString CNewCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_NEW);
}

void CNewCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("FILE"), CliString(IDS_CLI_ARG_FILE_WRITE));
  CLineOptions::AddTo(parser);
  parser.addOption({QStringLiteral("online"), CliString(IDS_CLI_OPT_ONLINE)});
}

int CNewCommand::Execute(const QCommandLineParser& parser)
{
  QStringList files;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 1, files, nExit))
    return nExit;

  // An empty set-up needs no measurement leaders.
  CWevoDoc doc{QStringList()};
  QString strError;
  if (!CLineOptions::ApplyTo(parser, doc.GetLine(), strError))
    return UsageError(strError);
  // Stored after the other settings, because the line's setters would open the port once it reads
  // as on-line.
  if (parser.isSet(QStringLiteral("online")))
    doc.GetLine().SetStoredOnline(true);
  if (!doc.OnSaveDocument(files.first()))
    return Failure(CliString(IDS_CLI_CANNOT_WRITE).arg(files.first()));
  return CLI_EXIT_OK;
}
