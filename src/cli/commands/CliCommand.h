#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The program's exit codes; scripts and other programs rely on them.
enum CliExitCode : int {
  CLI_EXIT_OK = 0,     // the work was done
  CLI_EXIT_FAILED = 1, // the work failed; a one-line message went to stderr
  CLI_EXIT_USAGE = 2,  // the command line was wrong
  CLI_EXIT_LOST = 3,   // `run`: records were lost during the run; the reports went to stderr
};

// One subcommand of wevo-cli: its options, its help text and its work.
class CCliCommand
{
public:
  virtual ~CCliCommand() = default;

  // The word that selects the command and the one line the program's help shows for it.
  virtual QString Name() const = 0;
  virtual QString Summary() const = 0;

  // Parses args (args[0] is the program, args[1] the command word), answers --help on stdout,
  // and runs the command. Returns a CliExitCode. A command with words of its own after it (`set`)
  // picks its part here.
  virtual int Run(const QStringList& args);

  // Reports a port that could not be opened: the line's own message, then on the next line the
  // path and the system's reason when they are known; returns CLI_EXIT_FAILED.
  static int PortFailure(const QString& strDetail);

protected:
  // Declares the command's options and positional arguments.
  virtual void AddOptions(QCommandLineParser& parser) = 0;
  // Does the work once the command line has been parsed; returns a CliExitCode.
  virtual int Execute(const QCommandLineParser& parser) = 0;

  // Text shown after the options in --help, which may depend on the options given; none here.
  virtual QString HelpAppendix(const QCommandLineParser& parser) const;

  // Reports a wrong command line on stderr with a hint at --help; returns CLI_EXIT_USAGE.
  int UsageError(const QString& strText) const;
  // Reports failed work in one line on stderr; returns CLI_EXIT_FAILED.
  static int Failure(const QString& strText);
  // The positional arguments when there are exactly nCount of them, else none and a usage error.
  bool TakePositionals(const QCommandLineParser& parser, int nCount, QStringList& values, int& nExit) const;
  // Reads --for SECONDS when given: 0 or more seconds, fractions allowed, as milliseconds; -1 when
  // the option is absent. FALSE with a usage error in nExit for a bad value.
  bool ReadDuration(const QCommandLineParser& parser, qint64& nMs, int& nExit) const;
  // The --for option, for commands that run until stopped.
  static QCommandLineOption DurationOption();
  // The --trace option of commands that open a port, and its effect: every byte in and out of
  // the ports opened from then on is logged on stderr, as WEVO_TRACE=1 does.
  static QCommandLineOption TraceOption();
  static void ApplyTrace(const QCommandLineParser& parser);
};
