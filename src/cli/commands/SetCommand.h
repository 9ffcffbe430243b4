#pragma once

#include "cli/commands/CliCommand.h"
#include "cli/commands/SetObjectCommand.h"

#include <memory>
#include <vector>

// `wevo-cli set FILE OBJECT ...`: one small edit of a set-up file, for each kind of object (line,
// scale, output, measurement) with its own options; the object's word picks the part that runs.
class CSetCommand : public CCliCommand
{
public:
  CSetCommand();

  QString Name() const override { return QStringLiteral("set"); }
  QString Summary() const override;
  // Hands the command line to the part named by the first or second word after "set" (so both
  // `set FILE line` and `set line FILE` work); without one, answers --help or reports the mistake.
  int Run(const QStringList& args) override;

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
  // The parts, one line each.
  QString HelpAppendix(const QCommandLineParser& parser) const override;

private:
  std::vector<std::unique_ptr<CSetObjectCommand>> m_parts;
};
