#pragma once

#include "CliCommand.h"

// `wevo-cli detect --port DEV [line settings]`: asks 01..99 for their identity and lists the
// RV-3100 indicators that answered, as the Serial line page's auto-detection does.
class CDetectCommand : public CCliCommand
{
public:
  QString Name() const override { return QStringLiteral("detect"); }
  QString Summary() const override;

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
