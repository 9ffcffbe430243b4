/*
 * Checks three parts of CWeighingRecord: judging a net weight against limits, writing a record to
 * a block and reading it back, and splitting a weight into the stored number, unit and printed
 * text from which FromStored rebuilds it. Weight builds the input values, and the _data slots pass
 * them on as CWeightValue columns.
 */
#include "core/records/WeighingRecord.h"

#include <QTest>

namespace {

// For WEIGHT_UNIT_LB_OZ dValue holds the ounces and nPounds the pounds. WEIGHT_UNIT_NONE gives a
// value that is not valid.
CWeightValue Weight(double dValue, int nUnit, int nPounds = 0)
{
  CWeightValue value;
  value.m_dValue = dValue;
  value.m_nPounds = nPounds;
  value.m_nUnit = static_cast<quint8>(nUnit);
  value.m_nDecimals = 1;
  value.m_bValid = nUnit == WEIGHT_UNIT_NONE ? 0 : 1;
  value.Format();
  value.ToKg();
  return value;
}

} // namespace

// Lets CWeightValue serve as a test-data column. The macro has to stand outside the unnamed
// namespace and before the first such column.
Q_DECLARE_METATYPE(CWeightValue)

class TestWeighingRecord : public QObject
{
  Q_OBJECT

private slots:
  void verdict_data();
  void verdict();
  void blockRoundTrip();
  void storedValues_data();
  void storedValues();
};

void TestWeighingRecord::verdict_data()
{
  QTest::addColumn<CWeightValue>("net");
  QTest::addColumn<CWeightValue>("lower");
  QTest::addColumn<CWeightValue>("upper");
  QTest::addColumn<int>("verdict");
  const CWeightValue lower = Weight(495, WEIGHT_UNIT_G);
  const CWeightValue upper = Weight(505, WEIGHT_UNIT_G);
  QTest::newRow("under") << Weight(494.9, WEIGHT_UNIT_G) << lower << upper << int(RECORD_VERDICT_UNDER);
  QTest::newRow("at the lower limit")
      << Weight(495, WEIGHT_UNIT_G) << lower << upper << int(RECORD_VERDICT_ACCEPT);
  QTest::newRow("at the upper limit")
      << Weight(505, WEIGHT_UNIT_G) << lower << upper << int(RECORD_VERDICT_ACCEPT);
  QTest::newRow("over") << Weight(505.1, WEIGHT_UNIT_G) << lower << upper << int(RECORD_VERDICT_OVER);
  // 0.5 kg is 500 g and would lie between the limits, but values are not converted between units,
  // so there is no verdict.
  QTest::newRow("limits in another unit")
      << Weight(0.5, WEIGHT_UNIT_KG) << lower << upper << int(RECORD_VERDICT_NONE);
  QTest::newRow("no limits known") << Weight(500, WEIGHT_UNIT_G) << CWeightValue() << CWeightValue()
                                   << int(RECORD_VERDICT_NONE);
  QTest::newRow("net not valid") << CWeightValue() << lower << upper << int(RECORD_VERDICT_NONE);
  // The net of 1 lb 5.5 oz is 21.5 oz against a lower limit of 22 oz. Comparing the ounces alone
  // would set 5.5 against the upper limit's 2.0 and miss the pounds.
  QTest::newRow("pounds and ounces under")
      << Weight(5.5, WEIGHT_UNIT_LB_OZ, 1) << Weight(6.0, WEIGHT_UNIT_LB_OZ, 1)
      << Weight(2.0, WEIGHT_UNIT_LB_OZ, 2) << int(RECORD_VERDICT_UNDER);
}

void TestWeighingRecord::verdict()
{
  QFETCH(CWeightValue, net);
  QFETCH(CWeightValue, lower);
  QFETCH(CWeightValue, upper);
  QFETCH(int, verdict);
  QCOMPARE(CWeighingRecord::Verdict(net, lower, upper), verdict);
}

void TestWeighingRecord::blockRoundTrip()
{
  CWeighingRecord record;
  record.m_strId = QStringLiteral("setup:run:7");
  record.m_strSetupId = QStringLiteral("setup");
  record.m_nSequence = 7;
  // Larger than 32 bits can hold, so a time cut to that size on its way through the block would
  // not come back equal.
  record.m_nTimeMs = 1'800'000'000'123;
  record.m_strSetup = QStringLiteral("Linie \u00e4 1");
  record.m_nAddress = 12;
  record.m_strScale = QStringLiteral("Filler; \"B\"");
  record.m_gross = Weight(-512.5, WEIGHT_UNIT_G);
  record.m_tare = Weight(12.5, WEIGHT_UNIT_G);
  record.m_net = Weight(-3, WEIGHT_UNIT_LB_OZ, -1);
  record.m_upper = Weight(505, WEIGHT_UNIT_G);
  record.m_nVerdict = RECORD_VERDICT_OVER;
  record.m_strLot = QStringLiteral("L-42");

  CWeighingRecord back;
  QVERIFY(back.FromBlock(record.ToBlock()));
  QCOMPARE(back.m_strId, record.m_strId);
  QCOMPARE(back.m_nSequence, record.m_nSequence);
  QCOMPARE(back.m_nTimeMs, record.m_nTimeMs);
  QCOMPARE(back.m_strSetup, record.m_strSetup);
  QCOMPARE(back.m_nAddress, 12);
  QCOMPARE(back.m_strScale, record.m_strScale);
  QCOMPARE(back.m_gross.m_dValue, -512.5);
  QCOMPARE(back.m_gross.m_strNumber, record.m_gross.m_strNumber);
  QCOMPARE(back.m_net.m_nPounds, -1);
  QCOMPARE(back.m_net.m_nUnit, quint8(WEIGHT_UNIT_LB_OZ));
  QCOMPARE(back.m_net.m_dKg, record.m_net.m_dKg);
  // m_lower was left unset above and must come back as not valid.
  QVERIFY(!back.m_lower.m_bValid);
  QVERIFY(back.m_upper.m_bValid);
  QCOMPARE(back.m_nVerdict, int(RECORD_VERDICT_OVER));
  QCOMPARE(back.m_strLot, record.m_strLot);

  QVERIFY(!back.FromBlock("not a record"));
  QVERIFY(!back.FromBlock("{}"));
}

void TestWeighingRecord::storedValues_data()
{
  QTest::addColumn<CWeightValue>("value");
  QTest::addColumn<QString>("printed");
  QTest::addColumn<double>("number");
  QTest::newRow("grams") << Weight(500.5, WEIGHT_UNIT_G) << "500.5" << 500.5;
  QTest::newRow("negative kilograms") << Weight(-0.3, WEIGHT_UNIT_KG) << "-0.3" << -0.3;
  // 2 lb 8 oz is stored as 2 + 8 / 16 = 2.5, while the printed text keeps the two parts apart.
  QTest::newRow("pounds and ounces") << Weight(8.0, WEIGHT_UNIT_LB_OZ, 2) << "2 8.0" << 2.5;
}

void TestWeighingRecord::storedValues()
{
  QFETCH(CWeightValue, value);
  QFETCH(QString, printed);
  QFETCH(double, number);
  QCOMPARE(CWeighingRecord::PrintedText(value), printed);
  QCOMPARE(CWeighingRecord::Number(value), number);
  const CWeightValue back = CWeighingRecord::FromStored(number, value.m_strUnit, printed, true);
  QCOMPARE(back.m_nUnit, value.m_nUnit);
  QCOMPARE(back.m_nPounds, value.m_nPounds);
  // FromStored is not given the kilograms, so it has to work them out again: 2 lb 8 oz is 40 oz,
  // and 40 * 0.0283495 is 1.13398 kg.
  QVERIFY(qAbs(back.m_dKg - value.m_dKg) < 1e-12);
  QVERIFY(!CWeighingRecord::FromStored(number, value.m_strUnit, printed, false).m_bValid);
}

QTEST_GUILESS_MAIN(TestWeighingRecord)
#include "tst_weighingrecord.moc"
