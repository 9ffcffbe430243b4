/*
 * Hands an edit of a set-up file to the part whose object word stands on the command line. The
 * parts are built once in the constructor and serve both Run, which picks one, and the help text,
 * which lists them in the same order. The command's own parser is used only when no word matches.
 */
#include "cli/commands/SetCommand.h"

#include "cli/CliStrings.h"
#include "cli/commands/SetLineCommand.h"
#include "cli/commands/SetMeasurementCommand.h"
#include "cli/commands/SetOutputCommand.h"
#include "cli/commands/SetScaleCommand.h"

CSetCommand::CSetCommand()
{
  m_parts.push_back(std::make_unique<CSetLineCommand>());
  m_parts.push_back(std::make_unique<CSetScaleCommand>());
  m_parts.push_back(std::make_unique<CSetOutputCommand>());
  m_parts.push_back(std::make_unique<CSetMeasurementCommand>());
}

QString CSetCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_SET);
}

int CSetCommand::Run(const QStringList& args)
{
  // Starts behind the program name and the command word. The earlier word wins: in set line scale
  // the line part runs and scale stays among its arguments.
  for (int nWord = 2; nWord <= 3 && nWord < args.size(); ++nWord) {
    for (const auto& pPart : m_parts) {
      if (pPart->Object() != args.at(nWord))
        continue;
      // The part sees its own name where the command word stood, and the rest unchanged.
      QStringList partArgs = args;
      partArgs.removeAt(nWord);
      return pPart->Run(partArgs);
    }
  }
  return CCliCommand::Run(args);
}

void CSetCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("FILE"), CliString(IDS_CLI_ARG_FILE_EDIT));
  parser.addPositionalArgument(QStringLiteral("OBJECT"), CliString(IDS_CLI_ARG_OBJECT));
}

int CSetCommand::Execute(const QCommandLineParser&)
{
  return UsageError(CliString(IDS_CLI_OBJECT_REQUIRED));
}

QString CSetCommand::HelpAppendix(const QCommandLineParser&) const
{
  QString strText = CliString(IDS_CLI_SET_PARTS);
  for (const auto& pPart : m_parts)
    strText += QStringLiteral("  %1  %2\n").arg(pPart->Object().leftJustified(11), pPart->Summary());
  return strText;
}
