#pragma once

#include <QString>

// The headless program's string table: every text wevo-cli shows a user, under its numeric id.
enum CliStringId : int {
  IDS_CLI_USAGE_HINT = 3001,       // "Try '%1 --help' for more information."
  IDS_CLI_UNKNOWN_COMMAND = 3002,  // "Unknown command: %1"
  IDS_CLI_MISSING_COMMAND = 3003,  // "No command given."
  IDS_CLI_BAD_VALUE = 3004,        // "Invalid value for --%1: '%2'"
  IDS_CLI_BAD_PARITY = 3005,       // "Invalid parity: %1 (none, odd or even)"
  IDS_CLI_ARGUMENT_COUNT = 3006,   // "Expected %1."
  IDS_CLI_PROGRAM_SUMMARY = 3007,  // program description shown by --help
  IDS_CLI_CANNOT_WRITE = 3008,     // "Cannot write %1."
  IDS_CLI_CANNOT_LOAD = 3009,      // "Cannot load %1: %2"
  IDS_CLI_SIGNALS = 3010,          // "Cannot install the signal handlers."
  IDS_CLI_DEMO_LOG = 3011,         // "Weighing log: %1"
  IDS_CLI_DEMO_START = 3012,       // "Simulated bus on %1 with %2 indicators; stop with Ctrl+C."
  IDS_CLI_DEMO_FAILED = 3013,      // "Cannot start the simulated bus: %1"
  IDS_CLI_LEADER_MISSING = 3014,   // "The weighing log plug-in was not found next to the program."
  IDS_CLI_DEMO_READING = 3015,     // time, address, name, gross, tare, net of one record
  IDS_CLI_DEMO_STATE = 3016,       // time, address, name, state of an indicator
  IDS_CLI_DEMO_COMM_ERROR = 3017,  // "communication error"
  IDS_CLI_DEMO_ANSWERING = 3018,   // "answering again"
  IDS_CLI_LOAD_EOF = 3019,         // "unexpected end of file"
  IDS_CLI_LOAD_SIGNATURE = 3020,   // "wrong signature, not a Wevo set-up"
  IDS_CLI_LOAD_OUTPUT_TYPE = 3021, // "unknown output type"
  IDS_CLI_LOAD_LEADER = 3022,      // "unknown measurement leader"
  IDS_CLI_PORT_REQUIRED = 3023,    // "--port DEV is required."
  IDS_CLI_OPT_HELP = 3024,         // "Shows this help."
  IDS_CLI_USAGE = 3025,            // "Usage: %1", the first line of a command's help
  IDS_CLI_ONE_ARGUMENT = 3026,     // "one argument"
  IDS_CLI_N_ARGUMENTS = 3027,      // "%1 arguments"
  IDS_CLI_OPT_FOR = 3028,          // help of --for
  IDS_CLI_OPT_TRACE = 3029,        // help of --trace
  IDS_CLI_PROGRAM_USAGE = 3030,    // the program's help up to its list of commands
  IDS_CLI_PROGRAM_HELP_END = 3031, // the program's help after its list of commands
  IDS_CLI_SUMMARY_NEW = 3032,      // the one-line summaries of the commands
  IDS_CLI_SUMMARY_DUMP = 3033,
  IDS_CLI_SUMMARY_RUN = 3034,
  IDS_CLI_SUMMARY_DETECT = 3035,
  IDS_CLI_SUMMARY_SEND = 3036,
  IDS_CLI_SUMMARY_DEMO = 3037,
  IDS_CLI_ARG_FILE_READ = 3038,  // help of FILE for dump
  IDS_CLI_ARG_FILE_WRITE = 3039, // help of FILE for new
  IDS_CLI_ARG_FILE_RUN = 3040,   // help of FILE for run
  IDS_CLI_OPT_PORT = 3041,       // help of the line options
  IDS_CLI_OPT_BAUD = 3042,
  IDS_CLI_OPT_PARITY = 3043,
  IDS_CLI_OPT_REPLY_TIMEOUT = 3044,
  IDS_CLI_OPT_EOL_DELAY = 3045,
  IDS_CLI_OPT_ONLINE = 3046,  // help of --online
  IDS_CLI_OPT_EVENTS = 3047,  // help of --events
  IDS_CLI_ARG_COMMAND = 3048, // help of COMMAND for send
  IDS_CLI_OPT_ADDRESS = 3049, // help of --address
  IDS_CLI_DEMO_NO_PTY = 3050, // "no pseudo-terminal"
};

// The text of id; an empty text for an id the table does not hold.
QString CliString(int nId);
