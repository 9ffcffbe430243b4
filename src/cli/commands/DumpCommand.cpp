#include "cli/commands/DumpCommand.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/headless/HeadlessPrompt.h"
#include "cli/setup/SetupFile.h"
#include "cli/setup/SetupJsonWriter.h"
#include "core/doc/WevoDoc.h"
#include "core/measure/MeasLeaderRegistry.h"

#include <QJsonDocument>

QString CDumpCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_DUMP);
}

void CDumpCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("FILE"), CliString(IDS_CLI_ARG_FILE_READ));
}

int CDumpCommand::Execute(const QCommandLineParser& parser)
{
  QStringList files;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 1, files, nExit))
    return nExit;

  // The measurements can only be read by the leaders that wrote them.
  CWevoDoc doc(CMeasLeaderRegistry::DefaultSearchPatterns());
  CHeadlessPrompt prompt;
  doc.SetPrompt(&prompt);
  QString strError;
  if (!CSetupFile::Load(doc, files.first(), strError)) {
    if (!strError.isEmpty())
      CConsole::ErrLine(strError);
    return CLI_EXIT_FAILED;
  }

  // One member per line, so that a set-up kept in version control shows each change as a line.
  CConsole::OutBytes(QJsonDocument(CSetupJsonWriter::Write(doc)).toJson(QJsonDocument::Indented));
  return CLI_EXIT_OK;
}
