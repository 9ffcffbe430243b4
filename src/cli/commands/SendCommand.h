#pragma once

#include "cli/commands/CliCommand.h"

// `wevo-cli send --port DEV [--address N] [line settings] COMMAND`: sends one direct command and
// prints the exchange as the terminal shows it.
class CSendCommand : public CCliCommand
{
public:
  QString Name() const override { return QStringLiteral("send"); }
  QString Summary() const override;

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
