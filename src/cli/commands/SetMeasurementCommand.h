#pragma once

#include "cli/commands/SetObjectCommand.h"

// `wevo-cli set FILE measurement NAME --leader "LEADER NAME" [--set KEY=VALUE]...` or
// `... measurement NAME --remove`: adds the measurement, or changes its settings, through the
// settings its leader offers by name. A measurement given another leader is made anew.
class CSetMeasurementCommand : public CSetObjectCommand
{
public:
  CSetMeasurementCommand() : CSetObjectCommand(QStringLiteral("measurement")) {}
  QString Summary() const override;

protected:
  QString KeyName() const override { return QStringLiteral("NAME"); }
  QString KeyHelp() const override;
  void AddObjectOptions(QCommandLineParser& parser) override;
  bool CheckOptions(const QCommandLineParser& parser, int& nExit) const override;
  int Change(CWevoDoc& doc, const QCommandLineParser& parser, const QString& strKey) override;
  // The settings of the leader named by --leader, or of every leader found, with their help.
  QString HelpAppendix(const QCommandLineParser& parser) const override;
};
