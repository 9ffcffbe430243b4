/*
 * Turns message ids into texts for the user. Callers fetch a template by id, fill its %1-style
 * markers with QString::arg and pass the result on for printing, so the wording sits here while
 * the values come from the call. Some entries are whole sentences, others fragments that go into
 * another entry's marker: IDS_CLI_DEMO_NO_PTY inside IDS_CLI_DEMO_FAILED gives "Cannot start the
 * simulated bus: no pseudo-terminal".
 */
#include "CliStrings.h"

#include <QHash>

// Returns a QString by value, so a caller's arg() works on its own string and the table keeps its
// markers. The parameter is a plain int, so the compiler also accepts numbers outside CliStringId.
QString CliString(int nId)
{
  // Built once, on the first call, and only read afterwards. The markers are a contract with the
  // callers: chained arg() calls each fill the lowest number left, so IDS_CLI_DEMO_START takes the
  // port path first and the indicator count second, and swapping the numbers would swap the
  // values. Line breaks matter too: IDS_CLI_PROGRAM_USAGE ends in one so the command rows can
  // follow directly, while IDS_CLI_PROGRAM_HELP_END opens with one for a blank line and has none
  // at its end, because OutLine adds it.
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
      {IDS_CLI_OPT_HELP, QStringLiteral("Shows this help.")},
      {IDS_CLI_USAGE, QStringLiteral("Usage: %1")},
      {IDS_CLI_ONE_ARGUMENT, QStringLiteral("one argument")},
      {IDS_CLI_N_ARGUMENTS, QStringLiteral("%1 arguments")},
      {IDS_CLI_OPT_FOR, QStringLiteral("Stops after SECONDS (fractions allowed).")},
      {IDS_CLI_OPT_TRACE, QStringLiteral("Log every byte on the line to stderr.")},
      {IDS_CLI_PROGRAM_USAGE, QStringLiteral("Usage: wevo-cli COMMAND [OPTIONS]\n%1\n\nCommands:\n")},
      {IDS_CLI_PROGRAM_HELP_END, QStringLiteral("\n'wevo-cli COMMAND --help' shows a command's options.\n"
                                                "Exit codes: 0 success, 1 the work failed, 2 usage error.")},
      {IDS_CLI_SUMMARY_NEW,
       QStringLiteral(
           "Writes a new set-up file: line settings, 99 free scales, no outputs or measurements.")},
      {IDS_CLI_SUMMARY_DUMP, QStringLiteral("Prints a set-up file as one JSON object.")},
      {IDS_CLI_SUMMARY_RUN,
       QStringLiteral("Runs a set-up headless: polls its indicators and feeds its measurements.")},
      {IDS_CLI_SUMMARY_DETECT, QStringLiteral("Finds the indicators on a line (addresses 01 to 99).")},
      {IDS_CLI_SUMMARY_SEND,
       QStringLiteral("Sends one direct command and prints the exchange as the terminal shows it.")},
      {IDS_CLI_SUMMARY_DEMO,
       QStringLiteral("Runs a demo set-up on built-in simulated indicators and prints their records live.")},
      {IDS_CLI_ARG_FILE_READ, QStringLiteral("The set-up file to read (.rv3).")},
      {IDS_CLI_ARG_FILE_WRITE, QStringLiteral("The set-up file to write (.rv3).")},
      {IDS_CLI_ARG_FILE_RUN, QStringLiteral("The set-up file to run (.rv3).")},
      {IDS_CLI_OPT_PORT, QStringLiteral("Serial port: a device path, or COMn for /dev/ttyS<n-1>.")},
      {IDS_CLI_OPT_BAUD, QStringLiteral("Line speed in baud (default 9600).")},
      {IDS_CLI_OPT_PARITY, QStringLiteral("none, odd or even (default none); 7 data bits with parity.")},
      {IDS_CLI_OPT_REPLY_TIMEOUT, QStringLiteral("Wait after each request, 0 to 4000 ms (default 50).")},
      {IDS_CLI_OPT_EOL_DELAY, QStringLiteral("End-of-line delay, 0 to 4000 ms (default 50).")},
      {IDS_CLI_OPT_ONLINE, QStringLiteral("Store the line as on-line, so it opens with the file.")},
      {IDS_CLI_OPT_EVENTS,
       QStringLiteral("Print status, limits, readings, terminal traffic and display writes "
                      "as JSON, one object per line.")},
      {IDS_CLI_ARG_COMMAND, QStringLiteral("The command text, e.g. VB2 or ?V.")},
      {IDS_CLI_OPT_ADDRESS, QStringLiteral("Bus address 0 to 99; without it no prefix is sent.")},
      {IDS_CLI_DEMO_NO_PTY, QStringLiteral("no pseudo-terminal")},
  };
  // A missing id raises no error here. arg() on the empty result has no marker to fill, so the
  // message's values vanish along with its text; an id added to the enum therefore needs an entry
  // above as well.
  return table.value(nId);
}
