#pragma once

#include <QMap>
#include <QString>

// A nominal quantity of a prepackage in a mass unit ("500 g", "1 kg", "1.5 lb", "16 oz"), and the
// tolerable negative error the average system allows for it.
class CNominalQuantity
{
public:
  CNominalQuantity() = default;

  // Reads "NUMBER UNIT" (the blank may be left out; kg, g, lb, oz). False with a one-line reason in
  // strError for anything else, a number that is not above zero, or a unit that is not a mass.
  bool Parse(const QString& strText, QString& strError);
  bool IsValid() const { return m_dGrams > 0; }
  double GetGrams() const { return m_dGrams; }
  // As it was given, normalised to "NUMBER UNIT".
  QString GetText() const;

  // The tolerable negative error in grams for a nominal quantity of dGrams: the table of the average
  // system; a share of the quantity is rounded up to the next tenth of a gram, as that table
  // requires. -1 below 5 g, where the table has no value.
  static double TolerableNegativeError(double dGrams);
  // Reads the nominal quantities per indicator address, "05=500 g;12=1 kg" (empty: none). False with
  // a one-line reason in strError for an address outside 1..99, one given twice, or a bad quantity.
  static bool ParseList(const QString& strText, QMap<int, CNominalQuantity>& quantities, QString& strError);
  // Grams in one unit of nUnit (a WeightUnit code; lb/oz counts as ounces); 0 for no mass unit.
  static double GramsPerUnit(int nUnit);

private:
  double m_dGrams = 0;
  double m_dNumber = 0;
  int m_nUnit = -1;
};
