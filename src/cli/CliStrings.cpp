#include "CliStrings.h"

#include <QHash>

QString CliString(int nId)
{
  static const QHash<int, QString> table = {
      {IDS_CLI_USAGE_HINT, QStringLiteral("Try '%1 --help' for more information.")},
      {IDS_CLI_UNKNOWN_COMMAND, QStringLiteral("Unknown command: %1")},
      {IDS_CLI_MISSING_COMMAND, QStringLiteral("No command given.")},
      {IDS_CLI_BAD_VALUE, QStringLiteral("Invalid value for --%1: '%2'")},
      {IDS_CLI_BAD_PARITY, QStringLiteral("Invalid parity: %1 (none, odd or even)")},
      {IDS_CLI_ARGUMENT_COUNT, QStringLiteral("Expected %1.")},
      {IDS_CLI_PROGRAM_SUMMARY,
       QStringLiteral("Runs Wevo set-ups without a desktop: polls RV-3100 indicators, logs their records "
                      "and checks set-up files.")},
      {IDS_CLI_CANNOT_WRITE, QStringLiteral("Cannot write %1.")},
      {IDS_CLI_CANNOT_LOAD, QStringLiteral("Cannot load %1: %2")},
      {IDS_CLI_SIGNALS, QStringLiteral("Cannot install the signal handlers.")},
      {IDS_CLI_DEMO_LOG, QStringLiteral("Weighing log: %1")},
      {IDS_CLI_DEMO_START, QStringLiteral("Simulated bus on %1 with %2 indicators; stop with Ctrl+C.")},
      {IDS_CLI_DEMO_FAILED, QStringLiteral("Cannot start the simulated bus: %1")},
      {IDS_CLI_LEADER_MISSING, QStringLiteral("The weighing log plug-in was not found next to the program.")},
      {IDS_CLI_DEMO_READING, QStringLiteral("%1  %2 %3  gross %4  tare %5  net %6")},
      {IDS_CLI_DEMO_STATE, QStringLiteral("%1  %2 %3  %4")},
      {IDS_CLI_DEMO_COMM_ERROR, QStringLiteral("communication error")},
      {IDS_CLI_DEMO_ANSWERING, QStringLiteral("answering again")},
      {IDS_CLI_LOAD_EOF, QStringLiteral("unexpected end of file")},
      {IDS_CLI_LOAD_SIGNATURE, QStringLiteral("wrong signature, not a Wevo set-up")},
      {IDS_CLI_LOAD_OUTPUT_TYPE, QStringLiteral("unknown output type")},
      {IDS_CLI_LOAD_LEADER, QStringLiteral("unknown measurement leader")},
      {IDS_CLI_PORT_REQUIRED, QStringLiteral("--port DEV is required.")},
  };
  return table.value(nId);
}
