/*
 * Dispatches the command line of wevo-cli. The constructor fills one list of commands, which Run
 * searches by name and PrintHelp walks for its rows, so a command registered there is both
 * runnable and listed. Program-wide help and version requests are recognised only as the first
 * word after the program; what follows a command's name is left to that command.
 */
#include "cli/CliProgram.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/commands/DemoCommand.h"
#include "cli/commands/DetectCommand.h"
#include "cli/commands/DumpCommand.h"
#include "cli/commands/LoadCommand.h"
#include "cli/commands/NewCommand.h"
#include "cli/commands/RecordsCommand.h"
#include "cli/commands/RunCommand.h"
#include "cli/commands/SendCommand.h"
#include "cli/commands/SetCommand.h"
#include "cli/commands/StatsCommand.h"
#include "core/CoreStrings.h"
#include "core/ProgramHelp.h"

CCliProgram::CCliProgram()
{
  // Insertion order is the order of the rows in the help. Should two commands share a name, the
  // earlier one would run.
  m_commands.push_back(std::make_unique<CNewCommand>());
  m_commands.push_back(std::make_unique<CDumpCommand>());
  m_commands.push_back(std::make_unique<CLoadCommand>());
  m_commands.push_back(std::make_unique<CSetCommand>());
  m_commands.push_back(std::make_unique<CRunCommand>());
  m_commands.push_back(std::make_unique<CDetectCommand>());
  m_commands.push_back(std::make_unique<CSendCommand>());
  m_commands.push_back(std::make_unique<CDemoCommand>());
  m_commands.push_back(std::make_unique<CRecordsCommand>());
  m_commands.push_back(std::make_unique<CStatsCommand>());
}

int CCliProgram::Run(const QStringList& args)
{
  // value(1) yields an empty string when no word was given, where indexing would be out of range.
  const QString strWord = args.value(1);
  if (strWord == QLatin1String("--help") || strWord == QLatin1String("-h") ||
      strWord == QLatin1String("help")) {
    PrintHelp();
    return CLI_EXIT_OK;
  }
  if (strWord == QLatin1String("--version")) {
    CConsole::OutBytes(CProgramHelp::VersionText(QStringLiteral("wevo-cli")).toUtf8());
    return CLI_EXIT_OK;
  }
  for (const auto& pCommand : m_commands) {
    // args goes on whole, since the command reads the program name from entry 0 and drops the
    // first two entries itself.
    if (pCommand->Name() == strWord)
      return pCommand->Run(args);
  }
  // An empty word, absent or passed as '', counts as missing. An option placed before the command
  // name ends up here too, reported as an unknown command.
  CConsole::ErrLine(QStringLiteral("wevo-cli: ") + (strWord.isEmpty()
                                                        ? CliString(IDS_CLI_MISSING_COMMAND)
                                                        : CliString(IDS_CLI_UNKNOWN_COMMAND).arg(strWord)));
  CConsole::ErrLine(CoreString(IDS_USAGE_HINT).arg(QStringLiteral("wevo-cli")));
  return CLI_EXIT_USAGE;
}

void CCliProgram::PrintHelp() const
{
  QString strHelp = CliString(IDS_CLI_PROGRAM_USAGE)
                        .arg(CliString(IDS_CLI_PROGRAM_SUMMARY), CProgramHelp::HelpOption().description(),
                             CProgramHelp::VersionOption().description());
  // Names are padded to eight columns but not cut, so a longer one would push its summary to the
  // right.
  for (const auto& pCommand : m_commands)
    strHelp += QStringLiteral("  %1  %2\n").arg(pCommand->Name().leftJustified(8), pCommand->Summary());
  strHelp += CliString(IDS_CLI_PROGRAM_HELP_END);
  CConsole::OutLine(strHelp);
}
