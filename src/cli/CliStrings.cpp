#include "CliStrings.h"

#include <QHash>

QString CliString(int nId)
{
  static const QHash<int, QString> table = {
      {IDS_CLI_USAGE_HINT, QStringLiteral("Try '%1 --help' for more information.")},
      {IDS_CLI_UNKNOWN_COMMAND, QStringLiteral("Unknown command: %1")},
      {IDS_CLI_MISSING_COMMAND, QStringLiteral("No command given.")},
      {IDS_CLI_BAD_NUMBER, QStringLiteral("Invalid value for --%1: %2")},
      {IDS_CLI_BAD_PARITY, QStringLiteral("Invalid parity: %1 (none, odd or even)")},
      {IDS_CLI_ARGUMENT_COUNT, QStringLiteral("Expected %1.")},
      {IDS_CLI_PROGRAM_SUMMARY,
       QStringLiteral("Runs Wevo set-ups without a desktop: polls RV-3100 indicators, logs their records "
                      "and checks set-up files.")},
      {IDS_CLI_CANNOT_WRITE, QStringLiteral("Cannot write %1: %2")},
      {IDS_CLI_CANNOT_LOAD, QStringLiteral("Cannot load %1: %2")},
      {IDS_CLI_SIGNALS, QStringLiteral("Cannot install the signal handlers.")},
      {IDS_CLI_DEMO_LOG, QStringLiteral("Weighing log: %1")},
      {IDS_CLI_DEMO_START, QStringLiteral("Simulated bus on %1 with %2 indicators; stop with Ctrl+C.")},
      {IDS_CLI_DEMO_FAILED, QStringLiteral("Cannot start the simulated bus: %1")},
      {IDS_CLI_LEADER_MISSING, QStringLiteral("The weighing log plug-in was not found next to the program.")},
  };
  return table.value(nId);
}
