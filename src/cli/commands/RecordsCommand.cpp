/*
 * Queries a records database and prints the matching rows, either as CSV or as text lines with a
 * count at the end. Options are checked before the database is opened, and all rows are held in
 * memory before the first is printed, so a failed query prints no partial list.
 */
#include "cli/commands/RecordsCommand.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/commands/RecordOptions.h"
#include "core/records/RecordCsv.h"
#include "core/records/WeighingRecord.h"
#include "records/RecordDatabase.h"

#include <QDateTime>

namespace {

// A weight as the table shows it: the printed number and its unit, or "-".
QString Shown(const CWeightValue& value)
{
  if (!value.m_bValid)
    return QStringLiteral("-");
  return CWeighingRecord::PrintedText(value) + u' ' + CWeightValue::UnitText(value.m_nUnit);
}

} // namespace

QString CRecordsCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_RECORDS);
}

void CRecordsCommand::AddOptions(QCommandLineParser& parser)
{
  CRecordOptions::AddTo(parser);
  parser.addOption({QStringLiteral("csv"), CliString(IDS_CLI_OPT_CSV)});
}

int CRecordsCommand::Execute(const QCommandLineParser& parser)
{
  QStringList databases;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 1, databases, nExit))
    return nExit;
  CRecordFilter filter;
  QString strError;
  if (!CRecordOptions::Read(parser, filter, strError))
    return UsageError(strError);
  CRecordDatabase db;
  std::vector<CWeighingRecord> records;
  // Query runs only if Open succeeded; whichever fails leaves its reason in strError.
  if (!CRecordOptions::Open(db, databases.first(), strError) || !db.Query(filter, records, strError))
    return Failure(strError);

  if (parser.isSet(QStringLiteral("csv"))) {
    QString strCsv = CRecordCsv::Header();
    for (const CWeighingRecord& record : records)
      strCsv += CRecordCsv::Line(record);
    // No count line here, so the output holds nothing but the header and the rows.
    CConsole::OutBytes(strCsv.toUtf8());
    return CLI_EXIT_OK;
  }
  QStringList lines;
  for (const CWeighingRecord& record : records) {
    const QString strTime =
        QDateTime::fromMSecsSinceEpoch(record.m_nTimeMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // All texts go into one arg() call, so a %1 inside a scale name or a lot is not taken for a
    // place marker. Address 7 is shown as 07.
    lines << CliString(IDS_CLI_RECORD_LINE)
                 .arg(strTime, QStringLiteral("%1").arg(record.m_nAddress, 2, 10, QLatin1Char('0')),
                      record.m_strScale, Shown(record.m_gross), Shown(record.m_tare), Shown(record.m_net),
                      Shown(record.m_lower), Shown(record.m_upper),
                      CWeighingRecord::VerdictWord(record.m_nVerdict).leftJustified(6), record.m_strLot);
  }
  // Without matching rows this is the only line, with a count of 0.
  lines << CliString(IDS_CLI_RECORD_COUNT).arg(records.size());
  CConsole::OutLine(lines.join(u'\n'));
  return CLI_EXIT_OK;
}
