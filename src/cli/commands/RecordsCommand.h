#pragma once

#include "cli/commands/CliCommand.h"

// `wevo-cli records DATABASE [--address N] [--lot L] [--from T] [--to T] [--csv]`: lists the rows
// of a records database, oldest first, as a table or as comma-separated values.
class CRecordsCommand : public CCliCommand
{
public:
  QString Name() const override { return QStringLiteral("records"); }
  QString Summary() const override;

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
