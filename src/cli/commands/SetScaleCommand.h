#pragma once

#include "cli/commands/SetObjectCommand.h"

// `wevo-cli set FILE scale ADDRESS [--name TEXT] [--refresh MS] [--show|--hide] [--remove]`:
// configures the indicator at ADDRESS (01 to 99) as the Scales page adds or edits it, or frees it.
class CSetScaleCommand : public CSetObjectCommand
{
public:
  CSetScaleCommand() : CSetObjectCommand(QStringLiteral("scale")) {}
  QString Summary() const override;

protected:
  QString KeyName() const override { return QStringLiteral("ADDRESS"); }
  QString KeyHelp() const override;
  void AddObjectOptions(QCommandLineParser& parser) override;
  bool CheckOptions(const QCommandLineParser& parser, int& nExit) const override;
  int Change(CWevoDoc& doc, const QCommandLineParser& parser, const QString& strKey) override;
};
