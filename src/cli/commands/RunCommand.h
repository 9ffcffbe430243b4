#pragma once

#include "cli/commands/CliCommand.h"

class CHeadlessSession;
class CSignalWatcher;

// `wevo-cli run FILE [--for SECONDS] [--events] [--http [ADDRESS:PORT]]`: runs a set-up headless
// until SECONDS have passed or SIGINT, SIGTERM, SIGHUP or SIGQUIT arrives, then closes it cleanly;
// with --http it also serves a live web view of the line. Exits with CLI_EXIT_LOST when an output
// lost records on the way.
class CRunCommand : public CCliCommand
{
public:
  QString Name() const override { return QStringLiteral("run"); }
  QString Summary() const override;
  // Gives a bare --http its default address before the options are parsed.
  int Run(const QStringList& args) override;

  // Runs the event loop until the open session has closed: after nMs (none when negative), or on
  // the first signal of watcher (also one that came while the session was opening), it closes
  // the session, which lets the exchange in flight finish. A CliExitCode.
  static int RunUntilStopped(CHeadlessSession& session, CSignalWatcher& watcher, qint64 nMs);

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
  // Where the records and reports go, and the exit codes.
  QString HelpAppendix(const QCommandLineParser& parser) const override;
};
