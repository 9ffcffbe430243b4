#pragma once

#include "cli/commands/CliCommand.h"

#include <QStringList>
#include <memory>
#include <vector>

// The program: picks the command named by the first argument and runs it.
class CCliProgram
{
public:
  CCliProgram();

  // Runs the command line args (args[0] is the program); returns a CliExitCode.
  int Run(const QStringList& args);

private:
  void PrintHelp() const;

  std::vector<std::unique_ptr<CCliCommand>> m_commands;
};
