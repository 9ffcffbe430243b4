#pragma once

#include "core/records/NominalQuantity.h"

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

class CWeighingRecord;

// Whether the rules of the average system for prepackages could be applied.
enum RecordRulesState : int {
  RECORD_RULES_DONE = 0,
  RECORD_RULES_NO_NOMINAL = 1,  // no nominal quantity given
  RECORD_RULES_NO_RECORDS = 2,  // no record with a valid net weight
  RECORD_RULES_MIXED = 3,       // the records are in more than one unit
  RECORD_RULES_NO_MASS = 4,     // the records' unit is not a mass
  RECORD_RULES_BELOW_TABLE = 5, // the nominal quantity lies below 5 g
};

// The figures quality control asks for over a set of records (one indicator and a lot or a time
// range, chosen by the caller): count, mean, sample standard deviation, minimum, maximum, the shares
// under, accepted and over, and with a nominal quantity the three rules of the average system (mean
// not below Qn, at most 2.5 % below T1 = Qn - TNE, none below T2 = Qn - 2 TNE). Only valid net
// weights count. Records in more than one unit are never averaged: the units are listed instead.
class CRecordStatistics
{
public:
  // The share of packages below T1 that the second rule allows, in percent.
  static constexpr double MAX_SHARE_BELOW_T1 = 2.5;

  // Computes every figure anew from records; pNominal may be null.
  void Compute(const std::vector<CWeighingRecord>& records, const CNominalQuantity* pNominal);

  // nPart of the counted records in percent; 0 when none are counted.
  double Share(qsizetype nPart) const;
  bool HasFigures() const { return m_nCount > 0 && !m_bMixedUnits; }
  bool AllRulesPass() const { return m_nRules == RECORD_RULES_DONE && m_bMeanPass && m_bT1Pass && m_bT2Pass; }

  qsizetype m_nRecords = 0; // every record given
  qsizetype m_nCount = 0;   // those with a valid net weight
  bool m_bMixedUnits = false;
  // Each unit met with its number of records, in the order first met.
  QList<QPair<QString, qsizetype>> m_units;
  // The one unit of the figures below (a WeightUnit code); lb/oz figures are decimal pounds.
  int m_nUnit = -1;
  // The most decimals a counted weight was printed with, for showing the figures.
  int m_nDecimals = 0;
  double m_dMean = 0;
  // Sample standard deviation (n - 1), as spreadsheets give it; only with two records or more.
  double m_dDeviation = 0;
  bool m_bHasDeviation = false;
  double m_dMin = 0;
  double m_dMax = 0;
  qsizetype m_nUnder = 0;
  qsizetype m_nAccept = 0;
  qsizetype m_nOver = 0;
  qsizetype m_nNoVerdict = 0;

  // The rules, their figures in the records' unit.
  int m_nRules = RECORD_RULES_NO_NOMINAL;
  double m_dNominal = 0;
  double m_dTne = 0;
  double m_dT1 = 0;
  double m_dT2 = 0;
  qsizetype m_nBelowT1 = 0;
  qsizetype m_nBelowT2 = 0;
  bool m_bMeanPass = false;
  bool m_bT1Pass = false;
  bool m_bT2Pass = false;
};
