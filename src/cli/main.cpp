#include "CliProgram.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Brelix"));
  QCoreApplication::setApplicationName(QStringLiteral("Wevo"));
  CCliProgram program;
  return program.Run(QCoreApplication::arguments());
}
