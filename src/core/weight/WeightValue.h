#pragma once

#include <QString>
#include <QtGlobal>

// The unit code of a weight, as the indicator reports it.
enum WeightUnit : quint8 {
  WEIGHT_UNIT_KG = 0,
  WEIGHT_UNIT_G = 1,
  WEIGHT_UNIT_LB = 2,
  WEIGHT_UNIT_OZ = 3,
  WEIGHT_UNIT_LB_OZ = 4, // whole pounds in m_nPounds, decimal ounces in m_dValue
  WEIGHT_UNIT_NONE = 255,
};

constexpr double WEIGHT_KG_PER_G = 0.001;
constexpr double WEIGHT_KG_PER_LB = 0.45359237;
// The indicator's own ounce factor, deliberately not 0.45359237 / 16.
constexpr double WEIGHT_KG_PER_OZ = 0.0283495;

// One weight as the indicator reported it, plus the same weight in kilograms.
// Measurement leaders receive and return this type by value, so the order and widths of the fields
// behind the virtual destructor are part of the plug-in interface and must not change.
class CWeightValue
{
public:
  // An empty value (see Reset).
  CWeightValue();
  CWeightValue(const CWeightValue&) = default;
  CWeightValue& operator=(const CWeightValue&) = default;
  virtual ~CWeightValue();

  // Sets every field to its empty state: value and kg -1.0, pounds 0, unit and decimals 255,
  // both texts empty, not valid.
  void Reset();

  // Computes m_dKg from the value, the pounds and the unit. Returns true for the units 0 to 4;
  // for any other unit code returns false and leaves m_dKg unchanged.
  bool ToKg();

  // Rebuilds m_strNumber (the value at least 7 characters wide with m_nDecimals digits after the
  // point) and m_strUnit (the unit's text; left as it is for a code outside 0 to 4) for display.
  // A pound-and-ounce value reads "pounds ounces", e.g. " 12 5.5"; numbers, unit, decimals and the
  // valid flag are not touched. Always returns true.
  bool Format();

  // The unit's text ("kg", "g", "lb", "oz", "lb/oz"); empty for any other code.
  static QString UnitText(int nUnit);

  double m_dValue;     // as reported; the ounces part in the composite unit
  qint32 m_nPounds;    // pounds part of a composite value, else 0
  quint8 m_nUnit;      // a WeightUnit code
  QString m_strNumber; // the number's text as reported, without its sign
  QString m_strUnit;   // the unit's text as reported
  double m_dKg;        // the weight in kilograms, filled by ToKg
  quint8 m_nDecimals;  // digits after the decimal point
  qint32 m_bValid;     // 1 once a reading or limit has been decoded into the value
};
