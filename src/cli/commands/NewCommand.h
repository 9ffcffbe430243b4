#pragma once

#include "cli/commands/CliCommand.h"

// `wevo-cli new FILE [line settings] [--online] [--force]`: writes a set-up with the given line
// settings, 99 free scale records, no outputs and no measurements; an existing FILE only with --force.
class CNewCommand : public CCliCommand
{
public:
  QString Name() const override { return QStringLiteral("new"); }
  QString Summary() const override;

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
