#pragma once

#include "cli/commands/SetObjectCommand.h"

// `wevo-cli set FILE line [line settings] [--online|--offline]`: the line's settings, as the
// Serial line page edits them.
class CSetLineCommand : public CSetObjectCommand
{
public:
  CSetLineCommand() : CSetObjectCommand(QStringLiteral("line")) {}
  QString Summary() const override;

protected:
  void AddObjectOptions(QCommandLineParser& parser) override;
  bool CheckOptions(const QCommandLineParser& parser, int& nExit) const override;
  int Change(CWevoDoc& doc, const QCommandLineParser& parser, const QString& strKey) override;
};
