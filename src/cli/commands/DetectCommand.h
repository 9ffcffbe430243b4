#pragma once

#include "cli/commands/CliCommand.h"

// `wevo-cli detect --port DEV [line settings] [--save FILE]`: asks 01..99 for their identity and
// lists the RV-3100 indicators that answered, as the Serial line page's auto-detection does. With
// --save the scale records of FILE are configured from the answers, as the page does; a FILE that
// does not exist yet is made with the line settings given.
class CDetectCommand : public CCliCommand
{
public:
  QString Name() const override { return QStringLiteral("detect"); }
  QString Summary() const override;

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
