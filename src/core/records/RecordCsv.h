#pragma once

#include <QString>

class CWeighingRecord;
class CWeightValue;

// Records as comma-separated values (RFC 4180, CR LF), one row per record, for spreadsheets: the
// time in UTC (ISO 8601 with milliseconds), the weights as numbers (a pound-and-ounce weight as
// decimal pounds) each followed by its unit, empty fields for what is not known.
class CRecordCsv
{
public:
  // The header line, CR LF included.
  static QString Header();
  // The line of record, CR LF included.
  static QString Line(const CWeighingRecord& record);
  // The weight as a number in its unit, with the decimals it was printed with; "" when not valid.
  static QString Number(const CWeightValue& value);
  // nTimeMs (UTC) as ISO 8601 with milliseconds and "Z".
  static QString Time(qint64 nTimeMs);
};
