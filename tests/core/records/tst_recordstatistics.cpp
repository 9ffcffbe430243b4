/*
 * Checks CRecordStatistics, which turns a list of weighing records into a mean, a deviation,
 * verdict shares and three rules against a nominal quantity, and CNominalQuantity, which parses
 * that quantity and gives its tolerable negative error. Weight and Records build records from
 * plain numbers, Nominal builds the quantity, and Compute does the work whose public fields are
 * then compared. A stats object may be reused, since a later Compute replaces the earlier result.
 * Slots ending in _data supply the rows for the slot with the same name.
 */
#include "core/records/NominalQuantity.h"
#include "core/records/RecordStatistics.h"
#include "core/records/WeighingRecord.h"

#include <QTest>

namespace {

// Builds a valid weight of the kind a record holds. Format makes the text and ToKg the kilogram
// value; m_dValue is not rounded to the one decimal, so 1.002 kg still takes part as 1.002.
CWeightValue Weight(double dValue, int nUnit)
{
  CWeightValue value;
  value.m_dValue = dValue;
  value.m_nUnit = static_cast<quint8>(nUnit);
  value.m_nDecimals = 1;
  value.m_bValid = 1;
  value.Format();
  value.ToKg();
  return value;
}

std::vector<CWeighingRecord> Records(const QList<double>& nets, int nUnit = WEIGHT_UNIT_G)
{
  std::vector<CWeighingRecord> records;
  for (double dNet : nets) {
    CWeighingRecord record;
    record.m_nAddress = 5;
    record.m_net = Weight(dNet, nUnit);
    records.push_back(record);
  }
  return records;
}

// nCount copies of dValue.
QList<double> Repeat(qsizetype nCount, double dValue)
{
  // The parentheses matter: braces would select the initializer-list constructor instead of the
  // one taking a count and a value.
  return QList<double>(nCount, dValue);
}

// Parses the text or ends the program. QVERIFY returns without a value, so it cannot be used in a
// function that has to return one.
CNominalQuantity Nominal(const QString& strText)
{
  CNominalQuantity nominal;
  QString strError;
  if (!nominal.Parse(strText, strError))
    qFatal("bad nominal in the test: %s", qPrintable(strError));
  return nominal;
}

} // namespace

class TestRecordStatistics : public QObject
{
  Q_OBJECT

private slots:
  void tolerableNegativeError_data();
  void tolerableNegativeError();
  void parseNominal_data();
  void parseNominal();
  void figures();
  void verdictShares();
  void rules_data();
  void rules();
  void mixedUnitsAreNotAveraged();
  void nothingToCount();
};

void TestRecordStatistics::tolerableNegativeError_data()
{
  QTest::addColumn<double>("grams");
  QTest::addColumn<double>("tne");
  // -1 marks a quantity too small for the table; Compute reports that case as
  // RECORD_RULES_BELOW_TABLE.
  QTest::newRow("below the table") << 4.9 << -1.0;
  QTest::newRow("5 g: 9 %, rounded up") << 5.0 << 0.5;
  QTest::newRow("50 g") << 50.0 << 4.5;
  QTest::newRow("just above 50 g") << 50.5 << 4.5;
  QTest::newRow("100 g") << 100.0 << 4.5;
  QTest::newRow("just above 100 g: 4.5 %") << 100.5 << 4.6;
  QTest::newRow("125 g: 5.625 up to 5.7") << 125.0 << 5.7;
  QTest::newRow("200 g") << 200.0 << 9.0;
  QTest::newRow("250 g") << 250.0 << 9.0;
  QTest::newRow("300 g") << 300.0 << 9.0;
  QTest::newRow("just above 300 g: 3 %") << 300.5 << 9.1;
  QTest::newRow("500 g") << 500.0 << 15.0;
  QTest::newRow("750 g") << 750.0 << 15.0;
  QTest::newRow("1000 g") << 1000.0 << 15.0;
  QTest::newRow("just above 1 kg: 1.5 %") << 1000.5 << 15.1;
  QTest::newRow("10 kg") << 10000.0 << 150.0;
  QTest::newRow("12 kg") << 12000.0 << 150.0;
  QTest::newRow("15 kg") << 15000.0 << 150.0;
  QTest::newRow("just above 15 kg: 1 %") << 15000.5 << 150.1;
  QTest::newRow("25 kg") << 25000.0 << 250.0;
}

void TestRecordStatistics::tolerableNegativeError()
{
  QFETCH(double, grams);
  QFETCH(double, tne);
  QCOMPARE(CNominalQuantity::TolerableNegativeError(grams), tne);
}

void TestRecordStatistics::parseNominal_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<double>("grams");
  QTest::newRow("grams") << "500 g" << true << 500.0;
  QTest::newRow("kilograms without a blank") << "1kg" << true << 1000.0;
  // Pounds use 453.59237 g, so 1.5 lb is 680.388555 g. Ounces use 28.3495 g, so 16 oz is 453.592 g
  // and not quite one pound.
  QTest::newRow("pounds") << "1.5 lb" << true << 680.388555;
  QTest::newRow("ounces, the indicator's factor") << "16 oz" << true << 453.592;
  QTest::newRow("upper-case unit") << "250 G" << true << 250.0;
  QTest::newRow("a volume") << "500 ml" << false << 0.0;
  QTest::newRow("no unit") << "500" << false << 0.0;
  QTest::newRow("zero") << "0 g" << false << 0.0;
  QTest::newRow("negative") << "-5 g" << false << 0.0;
  QTest::newRow("composite unit") << "1 lb/oz" << false << 0.0;
}

void TestRecordStatistics::parseNominal()
{
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QFETCH(double, grams);
  CNominalQuantity nominal;
  QString strError;
  QCOMPARE(nominal.Parse(text, strError), ok);
  // The error text must be filled exactly when Parse fails, and then it quotes the rejected input.
  QCOMPARE(strError.isEmpty(), ok);
  if (ok)
    QVERIFY(qAbs(nominal.GetGrams() - grams) < 1e-9);
  else
    QVERIFY(strError.contains(text));
}

void TestRecordStatistics::figures()
{
  std::vector<CWeighingRecord> records = Records({498, 502, 500, 505, 495});
  // A record without a valid net does not count.
  CWeighingRecord broken;
  records.push_back(broken);
  CRecordStatistics stats;
  stats.Compute(records, nullptr);
  QCOMPARE(stats.m_nRecords, 6);
  QCOMPARE(stats.m_nCount, 5);
  QCOMPARE(stats.m_nUnit, int(WEIGHT_UNIT_G));
  QCOMPARE(stats.m_dMean, 500.0);
  QVERIFY(stats.m_bHasDeviation);
  // Sample deviation: the squares 4 + 4 + 0 + 25 + 25 over n - 1 = 4.
  QVERIFY(qAbs(stats.m_dDeviation - std::sqrt(14.5)) < 1e-12);
  QCOMPARE(stats.m_dMin, 495.0);
  QCOMPARE(stats.m_dMax, 505.0);
  QCOMPARE(stats.m_nRules, int(RECORD_RULES_NO_NOMINAL));

  // With one value n - 1 is 0, so there is no deviation. The count of 1 also shows that nothing
  // from the first Compute is carried over.
  stats.Compute(Records({512}), nullptr);
  QCOMPARE(stats.m_nCount, 1);
  QCOMPARE(stats.m_dMean, 512.0);
  QVERIFY(!stats.m_bHasDeviation);
}

void TestRecordStatistics::verdictShares()
{
  std::vector<CWeighingRecord> records = Records({490, 500, 501, 502, 520, 499, 500, 500});
  // The verdicts are set by hand and do not follow from the nets. Compute is given no limits here,
  // so the shares come from these stored values.
  const QList<int> verdicts = {RECORD_VERDICT_UNDER,  RECORD_VERDICT_ACCEPT, RECORD_VERDICT_ACCEPT,
                               RECORD_VERDICT_ACCEPT, RECORD_VERDICT_OVER,   RECORD_VERDICT_ACCEPT,
                               RECORD_VERDICT_NONE,   RECORD_VERDICT_ACCEPT};
  for (qsizetype i = 0; i < verdicts.size(); ++i)
    records[static_cast<size_t>(i)].m_nVerdict = verdicts[i];
  CRecordStatistics stats;
  stats.Compute(records, nullptr);
  QCOMPARE(stats.m_nUnder, 1);
  QCOMPARE(stats.m_nAccept, 5);
  QCOMPARE(stats.m_nOver, 1);
  QCOMPARE(stats.m_nNoVerdict, 1);
  // The base is the eight counted records, including the one without a verdict: 5 / 8 is 62.5 %,
  // whereas 5 / 7 would be about 71.4 %.
  QCOMPARE(stats.Share(stats.m_nAccept), 62.5);
  QCOMPARE(stats.Share(stats.m_nUnder), 12.5);
}

void TestRecordStatistics::rules_data()
{
  QTest::addColumn<QList<double>>("nets");
  QTest::addColumn<int>("unit");
  QTest::addColumn<QString>("nominal");
  QTest::addColumn<int>("belowT1");
  QTest::addColumn<int>("belowT2");
  QTest::addColumn<bool>("meanPass");
  QTest::addColumn<bool>("t1Pass");
  QTest::addColumn<bool>("t2Pass");

  // 500 g: TNE 15 g, T1 485 g, T2 470 g.
  QTest::newRow("mean equal to Qn") << Repeat(40, 500) << int(WEIGHT_UNIT_G) << "500 g" << 0 << 0 << true
                                    << true << true;
  // The mean is (39 * 500 + 499.9) / 40 = 499.9975, and even that small shortfall fails the rule.
  QTest::newRow("mean just below Qn") << Repeat(39, 500) + QList<double>{499.9} << int(WEIGHT_UNIT_G)
                                      << "500 g" << 0 << 0 << false << true << true;
  QTest::newRow("exactly 2.5 % below T1") << Repeat(39, 501) + QList<double>{484} << int(WEIGHT_UNIT_G)
                                          << "500 g" << 1 << 0 << true << true << true;
  // 1 / 39 is about 2.56 % and fails; 1 / 40 in the row above is exactly 2.5 % and passes.
  QTest::newRow("one of 39 below T1 is more than 2.5 %")
      << Repeat(38, 501) + QList<double>{484} << int(WEIGHT_UNIT_G) << "500 g" << 1 << 0 << true << false
      << true;
  QTest::newRow("a package at T1 is not below it")
      << Repeat(39, 501) + QList<double>{485} << int(WEIGHT_UNIT_G) << "500 g" << 0 << 0 << true << true
      << true;
  // A package below T2 is also below T1, so it raises both counts. One in 40 is tolerated below
  // T1, but a single one below T2 fails.
  QTest::newRow("one package below T2") << Repeat(39, 502) + QList<double>{469.9} << int(WEIGHT_UNIT_G)
                                        << "500 g" << 1 << 1 << true << true << false;
  QTest::newRow("a package at T2 is not below it")
      << Repeat(39, 502) + QList<double>{470} << int(WEIGHT_UNIT_G) << "500 g" << 1 << 0 << true << true
      << true;
  // Kilograms against a nominal in grams: 1 kg has TNE 15 g, T1 0.985 kg.
  QTest::newRow("kilograms against grams") << Repeat(39, 1.002) + QList<double>{0.984} << int(WEIGHT_UNIT_KG)
                                           << "1000 g" << 1 << 0 << true << true << true;
  // 1 lb = 453.59237 g: TNE 3 % = 13.61 g, up to 13.7 g; T1 = 439.89237 g = 0.96980 lb.
  QTest::newRow("pounds converted") << Repeat(39, 1.01) + QList<double>{0.96} << int(WEIGHT_UNIT_LB) << "1 lb"
                                    << 1 << 0 << true << true << true;
  // 0.9698 lb is about 439.8939 g, just above T1 at 439.89237 g. Had the error of about 13.6078 g
  // not been rounded up to 13.7 g, T1 would be about 439.9846 g and the package would count as
  // below it.
  QTest::newRow("pounds at the new T1 are not below it")
      << Repeat(39, 1.01) + QList<double>{0.9698} << int(WEIGHT_UNIT_LB) << "1 lb" << 0 << 0 << true << true
      << true;
}

void TestRecordStatistics::rules()
{
  QFETCH(QList<double>, nets);
  QFETCH(int, unit);
  QFETCH(QString, nominal);
  QFETCH(int, belowT1);
  QFETCH(int, belowT2);
  QFETCH(bool, meanPass);
  QFETCH(bool, t1Pass);
  QFETCH(bool, t2Pass);
  const CNominalQuantity qn = Nominal(nominal);
  CRecordStatistics stats;
  stats.Compute(Records(nets, unit), &qn);
  QCOMPARE(stats.m_nRules, int(RECORD_RULES_DONE));
  QCOMPARE(stats.m_nBelowT1, belowT1);
  QCOMPARE(stats.m_nBelowT2, belowT2);
  QCOMPARE(stats.m_bMeanPass, meanPass);
  QCOMPARE(stats.m_bT1Pass, t1Pass);
  QCOMPARE(stats.m_bT2Pass, t2Pass);
  QCOMPARE(stats.AllRulesPass(), meanPass && t1Pass && t2Pass);
  // The figures stand in the records' unit.
  const double dGramsPerUnit = CNominalQuantity::GramsPerUnit(unit);
  // m_dNominal is converted back to grams for the comparison. For 1000 g and records in kilograms
  // it is 1, with m_dTne 0.015, m_dT1 0.985 and m_dT2 0.97.
  QVERIFY(qAbs(stats.m_dNominal * dGramsPerUnit - qn.GetGrams()) < 1e-6);
  QVERIFY(qAbs((stats.m_dNominal - stats.m_dT1) - stats.m_dTne) < 1e-9);
  QVERIFY(qAbs((stats.m_dNominal - stats.m_dT2) - 2 * stats.m_dTne) < 1e-9);
}

void TestRecordStatistics::mixedUnitsAreNotAveraged()
{
  std::vector<CWeighingRecord> records = Records({500, 501});
  for (const CWeighingRecord& record : Records({0.5}, WEIGHT_UNIT_KG))
    records.push_back(record);
  // Grams come back after the kilogram record, yet the unit list has one entry for grams, placed
  // first, with a count of 3.
  records.push_back(Records({502})[0]);
  const CNominalQuantity qn = Nominal(QStringLiteral("500 g"));
  CRecordStatistics stats;
  stats.Compute(records, &qn);
  QVERIFY(stats.m_bMixedUnits);
  QVERIFY(!stats.HasFigures());
  QCOMPARE(stats.m_nCount, 4);
  QCOMPARE(stats.m_nRules, int(RECORD_RULES_MIXED));
  const QList<QPair<QString, qsizetype>> units = {{QStringLiteral("g"), 3}, {QStringLiteral("kg"), 1}};
  QCOMPARE(stats.m_units, units);
  QCOMPARE(stats.m_dMean, 0.0);
}

void TestRecordStatistics::nothingToCount()
{
  const CNominalQuantity qn = Nominal(QStringLiteral("500 g"));
  CRecordStatistics stats;
  stats.Compute({}, &qn);
  QCOMPARE(stats.m_nCount, 0);
  QCOMPARE(stats.m_nRules, int(RECORD_RULES_NO_RECORDS));
  // An empty list must not read as a pass.
  QVERIFY(!stats.AllRulesPass());
  // 4 g parses without error, so the quantity itself is accepted; it is the rule check that has no
  // tolerable error for it.
  const CNominalQuantity small = Nominal(QStringLiteral("4 g"));
  stats.Compute(Records({4.1, 4.0}), &small);
  QCOMPARE(stats.m_nRules, int(RECORD_RULES_BELOW_TABLE));
}

QTEST_GUILESS_MAIN(TestRecordStatistics)
#include "tst_recordstatistics.moc"
