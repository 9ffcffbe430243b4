#pragma once

#include "cli/commands/CliCommand.h"

// `wevo-cli demo [--for SECONDS]`: simulated indicators on a pseudo-terminal, a demo set-up with a
// weighing log, run headless with its records printed live.
class CDemoCommand : public CCliCommand
{
public:
  QString Name() const override { return QStringLiteral("demo"); }
  QString Summary() const override;

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
