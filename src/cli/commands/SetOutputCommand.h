#pragma once

#include "cli/commands/SetObjectCommand.h"

// `wevo-cli set FILE output NAME (--file PATH | --printer NAME | --serial PORT [serial options] |
// --display TITLE [--auto-clear|--no-auto-clear])` or `... output NAME --remove`: adds the output,
// or changes it. An output given another kind is made anew under its name, as the Outputs page
// does; within its kind, what is not given stays as it was.
class CSetOutputCommand : public CSetObjectCommand
{
public:
  CSetOutputCommand() : CSetObjectCommand(QStringLiteral("output")) {}
  QString Summary() const override;

protected:
  QString KeyName() const override { return QStringLiteral("NAME"); }
  QString KeyHelp() const override;
  void AddObjectOptions(QCommandLineParser& parser) override;
  bool CheckOptions(const QCommandLineParser& parser, int& nExit) const override;
  int Change(CWevoDoc& doc, const QCommandLineParser& parser, const QString& strKey) override;
};
