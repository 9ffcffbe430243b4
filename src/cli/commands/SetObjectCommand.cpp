/*
 * Carries one edit of a set-up file from the command line to disk. Arguments and option conflicts
 * are checked first, then the file is loaded, Change edits the document, and it is saved only if
 * Change returned CLI_EXIT_OK. Derived classes supply the options, the conflict checks and the
 * edit itself.
 */
#include "cli/commands/SetObjectCommand.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/headless/HeadlessPrompt.h"
#include "cli/setup/SetupFile.h"
#include "core/doc/WevoDoc.h"
#include "core/measure/MeasLeaderRegistry.h"

void CSetObjectCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("FILE"), CliString(IDS_CLI_ARG_FILE_EDIT));
  if (!KeyName().isEmpty())
    parser.addPositionalArgument(KeyName(), KeyHelp());
  AddObjectOptions(parser);
}

int CSetObjectCommand::Execute(const QCommandLineParser& parser)
{
  QStringList values;
  int nExit = CLI_EXIT_USAGE;
  // Both checks come before the load, so a usage error costs no file access.
  if (!TakePositionals(parser, KeyName().isEmpty() ? 1 : 2, values, nExit) || !CheckOptions(parser, nExit))
    return nExit;

  // The measurements can only be read, and written back, by the leaders that made them.
  CWevoDoc doc(CMeasLeaderRegistry::DefaultSearchPatterns());
  CHeadlessPrompt prompt;
  doc.SetPrompt(&prompt);
  QString strError;
  if (!CSetupFile::Load(doc, values.first(), strError)) {
    // A load that fails without a message still ends with CLI_EXIT_FAILED, but prints no empty
    // line.
    if (!strError.isEmpty())
      CConsole::ErrLine(strError);
    return CLI_EXIT_FAILED;
  }
  // value(1) gives an empty string when the command takes no key, where plain indexing would be
  // out of range.
  nExit = Change(doc, parser, values.value(1));
  if (nExit != CLI_EXIT_OK)
    return nExit;
  if (!CSetupFile::Save(doc, values.first(), strError))
    return Failure(strError);
  return CLI_EXIT_OK;
}

bool CSetObjectCommand::OneAtMost(const QCommandLineParser& parser, const QStringList& options,
                                  int& nExit) const
{
  QStringList given;
  for (const QString& strOption : options) {
    if (parser.isSet(strOption))
      given.append(QStringLiteral("--") + strOption);
  }
  if (given.size() <= 1)
    return true;
  // Only the options really given are named, for example "--show, --hide".
  nExit = UsageError(CliString(IDS_CLI_OPTIONS_EXCLUSIVE).arg(given.join(QStringLiteral(", "))));
  return false;
}
