/*
 * Carries a subcommand from raw arguments to an exit code. Run parses the words after the command
 * name, answers parse errors and --help itself, and otherwise hands the parser to Execute.
 * TakePositionals and ReadDuration print their own message when they fail and set nExit, so the
 * caller returns nExit without reporting again.
 */
#include "CliCommand.h"

#include "CliStrings.h"
#include "Console.h"

#include <cmath>

int CCliCommand::Run(const QStringList& args)
{
  QCommandLineParser parser;
  parser.setApplicationDescription(Summary());
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("Shows this help."));
  parser.addOption(helpOption);
  AddOptions(parser);

  // The parser sees the program and command words as one, so its usage line names the command.
  QStringList commandLine = args.mid(2);
  // parse() skips its first entry as the program name; without this entry the command's first
  // argument would be lost.
  commandLine.prepend(args.value(0) + QLatin1Char(' ') + Name());
  if (!parser.parse(commandLine))
    return UsageError(parser.errorText());
  // Help is answered before Execute can ask for arguments, so --help works without them.
  if (parser.isSet(helpOption)) {
    QString strHelp = parser.helpText();
    const QString strProgram = args.value(0);
    strHelp.replace(strProgram + QLatin1Char(' ') + Name(), QStringLiteral("wevo-cli ") + Name());
    CConsole::OutBytes(strHelp.toUtf8());
    return CLI_EXIT_OK;
  }
  return Execute(parser);
}

int CCliCommand::UsageError(const QString& strText) const
{
  CConsole::ErrLine(QStringLiteral("wevo-cli %1: %2").arg(Name(), strText));
  CConsole::ErrLine(CliString(IDS_CLI_USAGE_HINT).arg(QStringLiteral("wevo-cli ") + Name()));
  return CLI_EXIT_USAGE;
}

int CCliCommand::Failure(const QString& strText)
{
  CConsole::ErrLine(strText);
  return CLI_EXIT_FAILED;
}

// On a mismatch values still holds what was given, and nExit changes only then. An nCount of 1
// gives "Expected one argument.", 2 gives "Expected 2 arguments."
bool CCliCommand::TakePositionals(const QCommandLineParser& parser, int nCount, QStringList& values,
                                  int& nExit) const
{
  values = parser.positionalArguments();
  if (values.size() == nCount)
    return true;
  const QString strSyntax =
      nCount == 1 ? QStringLiteral("one argument") : QStringLiteral("%1 arguments").arg(nCount);
  nExit = UsageError(CliString(IDS_CLI_ARGUMENT_COUNT).arg(strSyntax));
  return false;
}

QCommandLineOption CCliCommand::DurationOption()
{
  return QCommandLineOption(QStringLiteral("for"), QStringLiteral("Stops after SECONDS (fractions allowed)."),
                            QStringLiteral("SECONDS"));
}

bool CCliCommand::ReadDuration(const QCommandLineParser& parser, qint64& nMs, int& nExit) const
{
  // -1 marks an absent --for and keeps it apart from a given 0.
  nMs = -1;
  if (!parser.isSet(QStringLiteral("for")))
    return true;
  const QString strValue = parser.value(QStringLiteral("for"));
  bool bOk = false;
  const double dSeconds = strValue.toDouble(&bOk);
  // A month is far beyond any run a person or a script would bound with --for.
  if (!bOk || !std::isfinite(dSeconds) || dSeconds < 0 || dSeconds > 31.0 * 24 * 3600) {
    nExit = UsageError(CliString(IDS_CLI_BAD_NUMBER).arg(QStringLiteral("for"), strValue));
    return false;
  }
  // Rounds to the nearest millisecond: 1.5 becomes 1500, 0.0004 becomes 0. The largest accepted
  // value, 2678400 s, gives 2678400000 ms, too much for a signed 32-bit int.
  nMs = static_cast<qint64>(std::llround(dSeconds * 1000.0));
  return true;
}
