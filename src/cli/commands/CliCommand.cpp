/*
 * Gives the subcommands their common frame: Run builds the parser, lets the command add its
 * options, parses, answers help and otherwise calls Execute. The reporting helpers print the
 * message and return the matching exit code, so a command can return their result directly.
 * Helpers with an nExit parameter set it when they return false, and the caller then returns it
 * without printing more.
 */
#include "cli/commands/CliCommand.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "core/CoreStrings.h"
#include "core/ProgramHelp.h"

#include <cmath>

namespace {

// 24 days are 2,073,600 seconds or 2,073,600,000 ms, just below the 2,147,483,647 a signed 32-bit
// count can hold.
constexpr double CLI_MAX_DURATION_S = 24.0 * 24 * 3600;

} // namespace

int CCliCommand::Run(const QStringList& args)
{
  QCommandLineParser parser;
  parser.setApplicationDescription(Summary());
  // In this mode -port means --port; by default it would be read as the four short options p, o, r
  // and t.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption helpOption = CProgramHelp::HelpOption();
  parser.addOption(helpOption);
  AddOptions(parser);

  // The parser skips the first word as the program's; the command word goes in its place.
  QStringList commandLine = args.mid(2);
  // "wevo-cli detect --port X" is parsed as "wevo-cli --port X". With an empty list value(0) gives
  // an empty string, where indexing would be out of range.
  commandLine.prepend(args.value(0));
  // parse() returns on an error, where process() would end the program with an exit code of its
  // own.
  if (!parser.parse(commandLine))
    return UsageError(parser.errorText());
  // Help is answered before Execute checks the positional arguments, so it works without them.
  if (parser.isSet(helpOption)) {
    const QString strHelp = CProgramHelp::HelpText(parser, QStringLiteral("wevo-cli ") + Name());
    CConsole::OutBytes((strHelp + HelpAppendix(parser)).toUtf8());
    return CLI_EXIT_OK;
  }
  return Execute(parser);
}

QString CCliCommand::HelpAppendix(const QCommandLineParser&) const
{
  return QString();
}

int CCliCommand::UsageError(const QString& strText) const
{
  CConsole::ErrLine(QStringLiteral("wevo-cli %1: %2").arg(Name(), strText));
  CConsole::ErrLine(CoreString(IDS_USAGE_HINT).arg(QStringLiteral("wevo-cli ") + Name()));
  return CLI_EXIT_USAGE;
}

int CCliCommand::Failure(const QString& strText)
{
  CConsole::ErrLine(strText);
  return CLI_EXIT_FAILED;
}

int CCliCommand::PortFailure(const QString& strDetail)
{
  CConsole::ErrLine(CoreString(IDS_ERROR_INIT_PORT));
  if (!strDetail.isEmpty())
    CConsole::ErrLine(strDetail);
  return CLI_EXIT_FAILED;
}

bool CCliCommand::TakePositionals(const QCommandLineParser& parser, int nCount, QStringList& values,
                                  int& nExit) const
{
  values = parser.positionalArguments();
  if (values.size() == nCount)
    return true;
  const QString strSyntax =
      nCount == 1 ? CliString(IDS_CLI_ONE_ARGUMENT) : CliString(IDS_CLI_N_ARGUMENTS).arg(nCount);
  nExit = UsageError(CliString(IDS_CLI_ARGUMENT_COUNT).arg(strSyntax));
  return false;
}

QCommandLineOption CCliCommand::DurationOption()
{
  return QCommandLineOption(QStringLiteral("for"), CliString(IDS_CLI_OPT_FOR), QStringLiteral("SECONDS"));
}

QCommandLineOption CCliCommand::TraceOption()
{
  return QCommandLineOption(QStringLiteral("trace"), CliString(IDS_CLI_OPT_TRACE));
}

void CCliCommand::ApplyTrace(const QCommandLineParser& parser)
{
  // Each port reads the switch when it is made.
  if (parser.isSet(QStringLiteral("trace")))
    qputenv("WEVO_TRACE", "1");
}

bool CCliCommand::ReadDuration(const QCommandLineParser& parser, qint64& nMs, int& nExit) const
{
  // -1 marks an absent option, which keeps it apart from 0, a valid duration.
  nMs = -1;
  if (!parser.isSet(QStringLiteral("for")))
    return true;
  const QString strValue = parser.value(QStringLiteral("for"));
  bool bOk = false;
  const double dSeconds = strValue.toDouble(&bOk);
  // The event loop's timers count milliseconds in 32 bits: a little over 24 days.
  if (!bOk || !std::isfinite(dSeconds) || dSeconds < 0 || dSeconds > CLI_MAX_DURATION_S) {
    nExit = UsageError(CliString(IDS_CLI_BAD_VALUE).arg(QStringLiteral("for"), strValue));
    return false;
  }
  // Rounds to the nearest millisecond: 1.5 gives 1500, 0.0006 gives 1 and 0.0004 gives 0.
  nMs = static_cast<qint64>(std::llround(dSeconds * 1000.0));
  return true;
}
