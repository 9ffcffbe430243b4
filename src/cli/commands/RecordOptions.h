#pragma once

#include "records/RecordFilter.h"

#include <QCommandLineParser>
#include <QString>

class CRecordDatabase;

// The options `records` and `stats` share: which rows (--address, --lot, --from, --to) and the
// database to read them from.
class CRecordOptions
{
public:
  static void AddTo(QCommandLineParser& parser);
  // The filter the options give: false with a one-line reason in strError for a bad value. A time
  // is ISO 8601 (local time unless it names its offset or Z) or a date; --to with a date takes in
  // that whole day.
  static bool Read(const QCommandLineParser& parser, CRecordFilter& filter, QString& strError);
  // Opens the database named on the command line for reading: an SQLite file must exist already.
  static bool Open(CRecordDatabase& db, const QString& strDatabase, QString& strError);
  // A time given on the command line as UTC ms; -1 and false when it cannot be read. bEnd moves a
  // plain date to the start of the next day.
  static bool ParseTime(const QString& strText, bool bEnd, qint64& nMs);
};
