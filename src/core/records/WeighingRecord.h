#pragma once

#include "core/weight/WeightValue.h"

#include <QByteArray>
#include <QString>

// What the net weight of a record says against the indicator's check limits.
enum RecordVerdict : int {
  RECORD_VERDICT_NONE = 0, // no limits known, a value not valid, or net and limits in other units
  RECORD_VERDICT_UNDER = 1,
  RECORD_VERDICT_ACCEPT = 2,
  RECORD_VERDICT_OVER = 3,
};

// One printout record as the records database keeps it: who printed it, when, the three weights as
// printed, the indicator's check limits at that moment, the verdict and the lot.
class CWeighingRecord
{
public:
  // The row's key: set-up id, run and sequence, the same however often the row is written.
  QString m_strId;
  QString m_strSetupId;
  qint64 m_nSequence = 0;
  // Milliseconds since 1970 in UTC.
  qint64 m_nTimeMs = 0;
  QString m_strSetup;
  int m_nAddress = 0;
  QString m_strScale;
  CWeightValue m_gross;
  CWeightValue m_tare;
  CWeightValue m_net;
  // The lower and upper check limit; not valid when they were not known.
  CWeightValue m_lower;
  CWeightValue m_upper;
  int m_nVerdict = RECORD_VERDICT_NONE;
  QString m_strLot;

  // Under, accept or over for net against lower and upper: only when all three are valid and in one
  // unit; a net equal to a limit is accepted.
  static int Verdict(const CWeightValue& net, const CWeightValue& lower, const CWeightValue& upper);
  // "under", "accept", "over", or "" for none: the words the database stores.
  static QString VerdictWord(int nVerdict);
  static int VerdictFromWord(const QString& strWord);

  // The weight as one number in its unit; a pound-and-ounce weight as decimal pounds.
  static double Number(const CWeightValue& value);
  // The weight as printed: sign and digits without padding, e.g. "-12.50", " 12 5.5" trimmed.
  static QString PrintedText(const CWeightValue& value);
  // The weight back from a stored number, unit text and printed text; not valid when bValid is
  // false or the unit is unknown.
  static CWeightValue FromStored(double dNumber, const QString& strUnit, const QString& strText, bool bValid);

  // The record as one block for the delivery's spool, and back; FromBlock is false for a block that
  // is not such a record.
  QByteArray ToBlock() const;
  bool FromBlock(const QByteArray& block);
};
