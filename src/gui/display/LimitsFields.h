#pragma once

#include "core/weight/WeightValue.h"

#include <QString>

class CScale;

// The fields of the limits dialog that take part in its rules.
enum LimitsField : int {
  LIMITS_FIELD_UNDER,
  LIMITS_FIELD_OVER,
  LIMITS_FIELD_ACCEPT,
  LIMITS_FIELD_TOLERANCE,
  LIMITS_FIELD_TARE,
};

// What the limits dialog edits, without its window: the fields loaded from a scale record, the
// rules that link under, over, accept and tolerance, and the three weight values sent on OK.
class CLimitsFields
{
public:
  // Net flag and unit from the record, Over / Under / Tare from its values (the pounds of a
  // pounds-and-ounces value), Over raised to Under when below it, then Accept and Tolerance.
  void LoadFromScale(const CScale& scale);
  // Fills m_upper, m_lower and m_tare from the fields in the unit m_nUnit; the tare is 0 unless
  // m_bNet is set. A pounds-and-ounces value takes whole pounds and 0 ounces.
  void StoreToValues();

  // The user typed dValue into nField: the field is locked (its text is the user's and must not
  // be rewritten) and its partners follow. Under or Over set Accept and Tolerance; Accept or
  // Tolerance set Over and Under. The tare takes no part.
  void Edit(LimitsField nField, double dValue);
  bool IsLocked(LimitsField nField) const;
  void ClearLocks();

  double GetField(LimitsField nField) const;
  void SetField(LimitsField nField, double dValue);

  // A field's text as a number, as the dialog reads it: surrounding blanks allowed, nothing else;
  // false for an empty text, a text that is not a number, and infinities.
  static bool ParseNumber(const QString& strText, double& dValue);
  // A number as the dialog writes it: up to 15 significant digits, shortest form.
  static QString FormatNumber(double dValue);

  int m_nUnit = WEIGHT_UNIT_KG;
  int m_nOpenMode = 0;
  CWeightValue m_upper;
  CWeightValue m_lower;
  CWeightValue m_tare;
  bool m_bNet = false;
  double m_dTare = 0.0;
  double m_dUnder = 0.0;
  double m_dOver = 0.0;
  double m_dAccept = 0.0;
  double m_dTolerance = 0.0;
  bool m_bLockOver = false;
  bool m_bLockUnder = false;
  bool m_bLockAccept = false;
  bool m_bLockTolerance = false;

private:
  void LinkFromLimits();
  void LinkFromAccept();
};
