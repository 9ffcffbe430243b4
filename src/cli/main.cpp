/*
 * Sets up the Qt core application and its names, then hands the arguments to CCliProgram, whose
 * result becomes the exit code.
 */
#include "cli/CliProgram.h"
#include "cli/Console.h"
#include "core/output/FileSizeSignal.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Brelix"));
  QCoreApplication::setApplicationName(QStringLiteral("Wevo"));
  CConsole::IgnoreBrokenPipe();
  IgnoreFileSizeSignal();
  CCliProgram program;
  return program.Run(QCoreApplication::arguments());
}
