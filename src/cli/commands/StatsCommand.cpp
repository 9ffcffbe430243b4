/*
 * Reports the statistics of one indicator's weighing records as text or JSON. Execute checks the
 * arguments, queries the database, has CRecordStatistics do the calculation and hands the result
 * to ToJson or ToText, which only lay it out. The nominal quantity travels as a pointer that is
 * null when none was given. With one, a rules part is added, which has limits and verdicts only
 * when m_nRules is RECORD_RULES_DONE.
 */
#include "cli/commands/StatsCommand.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/commands/RecordOptions.h"
#include "core/records/NominalQuantity.h"
#include "core/records/RecordStatistics.h"
#include "core/records/WeighingRecord.h"
#include "records/RecordDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Writes a value with the statistics' own number of decimals plus the extra ones. With m_nDecimals
// 1 and two extra, 12.3456 becomes 12.346, followed by a space and the unit.
QString Figure(const CRecordStatistics& stats, double dValue, int nExtraDecimals = 0)
{
  return QString::number(dValue, 'f', stats.m_nDecimals + nExtraDecimals) + u' ' +
         CWeightValue::UnitText(stats.m_nUnit);
}

// The share is only rounded to two decimals; it is not multiplied and gets no percent sign, so it
// must arrive in the scale to be printed.
QString Percent(double dShare)
{
  return QString::number(dShare, 'f', 2);
}

QString Verdict(bool bPass)
{
  return CliString(bPass ? IDS_CLI_STATS_PASS : IDS_CLI_STATS_FAIL);
}

// The share goes out unrounded here, unlike the two decimals of the text report.
QJsonObject Part(const CRecordStatistics& stats, qsizetype nCount)
{
  return {{QStringLiteral("count"), nCount}, {QStringLiteral("share"), stats.Share(nCount)}};
}

} // namespace

QString CStatsCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_STATS);
}

void CStatsCommand::AddOptions(QCommandLineParser& parser)
{
  CRecordOptions::AddTo(parser);
  parser.addOption({QStringLiteral("nominal"), CliString(IDS_CLI_OPT_NOMINAL), QStringLiteral("QUANTITY")});
  parser.addOption({QStringLiteral("json"), CliString(IDS_CLI_OPT_JSON)});
}

QJsonObject CStatsCommand::ToJson(const CRecordStatistics& stats, const CNominalQuantity* pNominal)
{
  QJsonObject units;
  for (const auto& [strUnit, nCount] : stats.m_units)
    units.insert(strUnit, nCount);
  // These members are in the object whatever the records hold, so a reader can count on them. The
  // figures below depend on HasFigures().
  QJsonObject object{{QStringLiteral("records"), stats.m_nRecords},
                     {QStringLiteral("count"), stats.m_nCount},
                     {QStringLiteral("mixedUnits"), stats.m_bMixedUnits},
                     {QStringLiteral("units"), units},
                     {QStringLiteral("under"), Part(stats, stats.m_nUnder)},
                     {QStringLiteral("accept"), Part(stats, stats.m_nAccept)},
                     {QStringLiteral("over"), Part(stats, stats.m_nOver)},
                     {QStringLiteral("noVerdict"), Part(stats, stats.m_nNoVerdict)}};
  if (stats.HasFigures()) {
    object.insert(QStringLiteral("unit"), CWeightValue::UnitText(stats.m_nUnit));
    object.insert(QStringLiteral("mean"), stats.m_dMean);
    // A missing deviation is written as null, so the key is present whenever the mean is.
    object.insert(QStringLiteral("standardDeviation"),
                  stats.m_bHasDeviation ? QJsonValue(stats.m_dDeviation) : QJsonValue());
    object.insert(QStringLiteral("min"), stats.m_dMin);
    object.insert(QStringLiteral("max"), stats.m_dMax);
  }
  if (pNominal) {
    // "applied" is false when the rules could not be worked out. The limits and verdicts are then
    // left out, so a reader must test it before looking for them.
    QJsonObject rules{{QStringLiteral("quantity"), pNominal->GetText()},
                      {QStringLiteral("applied"), stats.m_nRules == RECORD_RULES_DONE}};
    if (stats.m_nRules == RECORD_RULES_DONE) {
      rules.insert(QStringLiteral("qn"), stats.m_dNominal);
      rules.insert(QStringLiteral("tne"), stats.m_dTne);
      rules.insert(QStringLiteral("t1"), stats.m_dT1);
      rules.insert(QStringLiteral("t2"), stats.m_dT2);
      rules.insert(
          QStringLiteral("meanNotBelowQn"),
          QJsonObject{{QStringLiteral("mean"), stats.m_dMean}, {QStringLiteral("pass"), stats.m_bMeanPass}});
      // Part supplies the count and the share, and the verdict joins them in the same object. The
      // belowT2 object has a count and a verdict but no share.
      QJsonObject belowT1 = Part(stats, stats.m_nBelowT1);
      belowT1.insert(QStringLiteral("pass"), stats.m_bT1Pass);
      rules.insert(QStringLiteral("belowT1"), belowT1);
      rules.insert(QStringLiteral("belowT2"), QJsonObject{{QStringLiteral("count"), stats.m_nBelowT2},
                                                          {QStringLiteral("pass"), stats.m_bT2Pass}});
      rules.insert(QStringLiteral("pass"), stats.AllRulesPass());
    }
    object.insert(QStringLiteral("nominal"), rules);
  }
  return object;
}

QStringList CStatsCommand::ToText(const CRecordStatistics& stats, const CNominalQuantity* pNominal)
{
  QStringList lines;
  lines << CliString(IDS_CLI_STATS_COUNT).arg(stats.m_nRecords).arg(stats.m_nCount);
  // Mixed units replace the mean, deviation and extremes with the count of each unit, such as "3
  // g, 2 kg". When there are neither mixed units nor figures, no line is added.
  if (stats.m_bMixedUnits) {
    QStringList units;
    for (const auto& [strUnit, nCount] : stats.m_units)
      units << QStringLiteral("%1 %2").arg(nCount).arg(strUnit);
    lines << CliString(IDS_CLI_STATS_MIXED).arg(units.join(QStringLiteral(", ")));
  } else if (stats.HasFigures()) {
    lines << CliString(IDS_CLI_STATS_MEAN).arg(Figure(stats, stats.m_dMean, 2));
    // The mean and the deviation get two extra decimals and the extremes below get none. A
    // deviation that does not exist shows as a dash.
    lines << CliString(IDS_CLI_STATS_DEVIATION)
                 .arg(stats.m_bHasDeviation ? Figure(stats, stats.m_dDeviation, 2) : QStringLiteral("-"));
    lines << CliString(IDS_CLI_STATS_MIN_MAX).arg(Figure(stats, stats.m_dMin), Figure(stats, stats.m_dMax));
  }
  // Each arg() fills the lowest-numbered placeholder left, so the order of this chain has to match
  // the numbering in the message. The last count, of records without a verdict, goes without a
  // percentage.
  lines << CliString(IDS_CLI_STATS_SHARES)
               .arg(stats.m_nUnder)
               .arg(Percent(stats.Share(stats.m_nUnder)))
               .arg(stats.m_nAccept)
               .arg(Percent(stats.Share(stats.m_nAccept)))
               .arg(stats.m_nOver)
               .arg(Percent(stats.Share(stats.m_nOver)))
               .arg(stats.m_nNoVerdict);
  if (!pNominal)
    return lines;
  // Only RECORD_RULES_DONE goes on to the limits and verdicts. Each other state adds one line with
  // the reason and ends the report, and a state without a case of its own is reported as having no
  // records.
  switch (stats.m_nRules) {
  case RECORD_RULES_DONE:
    break;
  case RECORD_RULES_MIXED:
    lines << CliString(IDS_CLI_STATS_RULES_MIXED);
    return lines;
  case RECORD_RULES_NO_MASS:
    lines << CliString(IDS_CLI_STATS_RULES_NO_MASS);
    return lines;
  case RECORD_RULES_BELOW_TABLE:
    lines << CliString(IDS_CLI_STATS_RULES_BELOW_TABLE).arg(pNominal->GetText());
    return lines;
  default:
    lines << CliString(IDS_CLI_STATS_RULES_NO_RECORDS);
    return lines;
  }
  // The nominal value has one extra decimal both here and in the next line, so the two read alike.
  lines << CliString(IDS_CLI_STATS_LIMITS)
               .arg(Figure(stats, stats.m_dNominal, 1), Figure(stats, stats.m_dTne, 1),
                    Figure(stats, stats.m_dT1, 1), Figure(stats, stats.m_dT2, 1));
  lines << CliString(IDS_CLI_STATS_RULE_MEAN)
               .arg(Figure(stats, stats.m_dMean, 2), Figure(stats, stats.m_dNominal, 1),
                    Verdict(stats.m_bMeanPass));
  lines << CliString(IDS_CLI_STATS_RULE_T1)
               .arg(stats.m_nBelowT1)
               .arg(Percent(stats.Share(stats.m_nBelowT1)), Verdict(stats.m_bT1Pass));
  lines << CliString(IDS_CLI_STATS_RULE_T2).arg(stats.m_nBelowT2).arg(Verdict(stats.m_bT2Pass));
  lines << CliString(IDS_CLI_STATS_VERDICT).arg(Verdict(stats.AllRulesPass()));
  return lines;
}

int CStatsCommand::Execute(const QCommandLineParser& parser)
{
  QStringList databases;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 1, databases, nExit))
    return nExit;
  CRecordFilter filter;
  QString strError;
  if (!CRecordOptions::Read(parser, filter, strError))
    return UsageError(strError);
  // The filter marks an open address with a negative number. That is refused here because the
  // report covers a single indicator.
  if (filter.m_nAddress < 0)
    return UsageError(CliString(IDS_CLI_STATS_ADDRESS_REQUIRED));
  CNominalQuantity nominal;
  const bool bNominal = parser.isSet(QStringLiteral("nominal"));
  // The quantity is parsed before the database is opened, so a bad one is a usage error even when
  // the database could not be opened.
  if (bNominal && !nominal.Parse(parser.value(QStringLiteral("nominal")), strError))
    return UsageError(strError);
  CRecordDatabase db;
  std::vector<CWeighingRecord> records;
  // The || keeps Query from running on a database that did not open; either failure is reported
  // through strError.
  if (!CRecordOptions::Open(db, databases.first(), strError) || !db.Query(filter, records, strError))
    return Failure(strError);

  CRecordStatistics stats;
  // Compute has to run before ToJson or ToText, and all three must get the same nominal pointer:
  // the layout looks at m_nRules only when the pointer is set.
  stats.Compute(records, bNominal ? &nominal : nullptr);
  if (parser.isSet(QStringLiteral("json"))) {
    QJsonObject object = ToJson(stats, bNominal ? &nominal : nullptr);
    // The address and lot are added here because ToJson sees the statistics but not the filter.
    object.insert(QStringLiteral("address"), filter.m_nAddress);
    // isNull() is tested, not isEmpty(): a null lot stands for all lots and becomes JSON null,
    // while an empty but non-null one is written as an empty string.
    object.insert(QStringLiteral("lot"),
                  filter.m_strLot.isNull() ? QJsonValue() : QJsonValue(filter.m_strLot));
    CConsole::OutBytes(QJsonDocument(object).toJson(QJsonDocument::Indented));
    return CLI_EXIT_OK;
  }
  // The heading pads the address to two digits, so 5 reads "05", whereas the JSON object holds the
  // plain number 5.
  QStringList lines = {
      CliString(IDS_CLI_STATS_HEADING)
          .arg(QStringLiteral("%1").arg(filter.m_nAddress, 2, 10, QLatin1Char('0')),
               filter.m_strLot.isNull() ? CliString(IDS_CLI_STATS_ALL_LOTS) : filter.m_strLot)};
  lines += ToText(stats, bNominal ? &nominal : nullptr);
  CConsole::OutLine(lines.join(u'\n'));
  return CLI_EXIT_OK;
}
