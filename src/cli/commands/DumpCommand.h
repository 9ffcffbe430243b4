#pragma once

#include "cli/commands/CliCommand.h"

// `wevo-cli dump FILE`: prints the set-up as one JSON object, every stored field included, in the
// form `load` reads back.
class CDumpCommand : public CCliCommand
{
public:
  QString Name() const override { return QStringLiteral("dump"); }
  QString Summary() const override;

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
