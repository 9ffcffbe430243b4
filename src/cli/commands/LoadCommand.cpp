/*
 * Turns a JSON description of a set-up into a set-up file. The whole text is read into memory
 * first, a reader then fills a fresh document from it, and the document is saved under the second
 * name once the reader has accepted the text. Warnings about the result go to the error stream and
 * do not change the exit code.
 */
#include "cli/commands/LoadCommand.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/setup/SetupFile.h"
#include "cli/setup/SetupJsonReader.h"
#include "core/doc/MissingOutputs.h"
#include "core/doc/WevoDoc.h"
#include "core/measure/MeasLeaderRegistry.h"

#include <QFile>

QString CLoadCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_LOAD);
}

void CLoadCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("SETUP.json"), CliString(IDS_CLI_ARG_JSON));
  parser.addPositionalArgument(QStringLiteral("OUT.rv3"), CliString(IDS_CLI_ARG_FILE_WRITE));
}

int CLoadCommand::Execute(const QCommandLineParser& parser)
{
  QStringList files;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 2, files, nExit))
    return nExit;

  // Only the bare word counts as standard input; ./- still names a file.
  const bool bStdin = files.at(0) == QLatin1String("-");
  QFile input;
  // The comma expression sets the file name before open() runs and still yields the bool that
  // open() returns.
  const bool bOpen = bStdin ? input.open(stdin, QIODevice::ReadOnly)
                            : (input.setFileName(files.at(0)), input.open(QIODevice::ReadOnly));
  if (!bOpen)
    return Failure(CliString(IDS_CLI_CANNOT_LOAD).arg(files.at(0), input.errorString()));
  const QByteArray text = input.readAll();

  // Measurements are made by their leaders, found as for any set-up.
  CWevoDoc doc(CMeasLeaderRegistry::DefaultSearchPatterns());
  CSetupJsonReader reader(text, bStdin ? CliString(IDS_CLI_STDIN) : files.at(0));
  QString strError;
  if (!reader.Read(doc, strError))
    return Failure(strError);
  // Accepted, as older files may hold such a measurement, but not in silence.
  for (const QString& strWarning : CMissingOutputs::Warnings(doc))
    CConsole::ErrLine(strWarning);
  if (!CSetupFile::Save(doc, files.at(1), strError))
    return Failure(strError);
  return CLI_EXIT_OK;
}
