/*
 * Turns the row-selecting options into a filter and opens the database to apply it to. Read resets
 * the filter, checks each option that was set and uses ParseTime for both time bounds; Open is a
 * separate step, so bad options can be reported before a database is touched.
 */
#include "cli/commands/RecordOptions.h"

#include "cli/CliStrings.h"
#include "records/RecordDatabase.h"

#include <QDateTime>
#include <QFileInfo>

void CRecordOptions::AddTo(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("DATABASE"), CliString(IDS_CLI_ARG_DATABASE));
  parser.addOption({QStringLiteral("address"), CliString(IDS_CLI_OPT_RECORDS_ADDRESS), QStringLiteral("N")});
  parser.addOption({QStringLiteral("lot"), CliString(IDS_CLI_OPT_LOT), QStringLiteral("LOT")});
  parser.addOption({QStringLiteral("from"), CliString(IDS_CLI_OPT_FROM), QStringLiteral("TIME")});
  parser.addOption({QStringLiteral("to"), CliString(IDS_CLI_OPT_TO), QStringLiteral("TIME")});
}

bool CRecordOptions::ParseTime(const QString& strText, bool bEnd, qint64& nMs)
{
  nMs = -1;
  const QDate date = QDate::fromString(strText, Qt::ISODate);
  // The length test keeps a date with a time behind it out of this branch, so that its time is not
  // dropped.
  if (date.isValid() && strText.size() == 10) {
    // With bEnd, 31 January gives the start of 1 February in local time, so all of the 31st lies
    // before the bound.
    nMs = date.addDays(bEnd ? 1 : 0).startOfDay().toMSecsSinceEpoch();
    return true;
  }
  const QDateTime time = QDateTime::fromString(strText, Qt::ISODateWithMs);
  if (!time.isValid())
    return false;
  nMs = time.toMSecsSinceEpoch();
  return true;
}

bool CRecordOptions::Read(const QCommandLineParser& parser, CRecordFilter& filter, QString& strError)
{
  // After a false return the filter may be partly filled and is not to be used.
  filter = CRecordFilter();
  if (parser.isSet(QStringLiteral("address"))) {
    bool bOk = false;
    const QString strAddress = parser.value(QStringLiteral("address"));
    filter.m_nAddress = strAddress.toInt(&bOk, 10);
    if (!bOk || filter.m_nAddress < 1 || filter.m_nAddress > 99) {
      strError = CliString(IDS_CLI_BAD_VALUE).arg(QStringLiteral("address"), strAddress);
      return false;
    }
  }
  if (parser.isSet(QStringLiteral("lot")))
    filter.m_strLot = parser.value(QStringLiteral("lot"));
  for (const QString& strOption : {QStringLiteral("from"), QStringLiteral("to")}) {
    if (!parser.isSet(strOption))
      continue;
    const bool bEnd = strOption == QLatin1String("to");
    qint64& nMs = bEnd ? filter.m_nToMs : filter.m_nFromMs;
    if (!ParseTime(parser.value(strOption), bEnd, nMs)) {
      strError = CliString(IDS_CLI_BAD_TIME).arg(strOption, parser.value(strOption));
      return false;
    }
  }
  return true;
}

bool CRecordOptions::Open(CRecordDatabase& db, const QString& strDatabase, QString& strError)
{
  // Reading never makes a database where none was.
  if (!CRecordDatabase::IsServerUrl(strDatabase) && !QFileInfo(strDatabase).isFile()) {
    // A folder is refused here like a missing file, because isFile() is false for both.
    strError = CliString(IDS_CLI_NO_DATABASE).arg(strDatabase);
    return false;
  }
  return db.Open(strDatabase, strError);
}
