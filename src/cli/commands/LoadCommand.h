#pragma once

#include "cli/commands/CliCommand.h"

// `wevo-cli load SETUP.json OUT.rv3`: writes the set-up that a JSON text (as `dump` prints it, or
// written by hand) describes; "-" reads the text from standard input. Nothing is written when
// the text has a fault.
class CLoadCommand : public CCliCommand
{
public:
  QString Name() const override { return QStringLiteral("load"); }
  QString Summary() const override;

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
