#pragma once

#include "cli/commands/CliCommand.h"

class CNominalQuantity;
class CRecordStatistics;
class QJsonObject;

// `wevo-cli stats DATABASE --address N [--lot L] [--from T] [--to T] [--nominal "500 g"] [--json]`:
// the figures of one indicator's records and, with a nominal quantity, the three rules of the
// average system with their verdicts. Exits 0 whatever the verdicts say.
class CStatsCommand : public CCliCommand
{
public:
  QString Name() const override { return QStringLiteral("stats"); }
  QString Summary() const override;

  // The figures as the --json object.
  static QJsonObject ToJson(const CRecordStatistics& stats, const CNominalQuantity* pNominal);
  // The figures as text lines.
  static QStringList ToText(const CRecordStatistics& stats, const CNominalQuantity* pNominal);

protected:
  void AddOptions(QCommandLineParser& parser) override;
  int Execute(const QCommandLineParser& parser) override;
};
