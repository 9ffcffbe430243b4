/*
 * Checks how CWeightValue turns a number, a pounds part and a unit into kilograms (ToKg) and into
 * display text (Format), along with its empty state, copying and unit names. ToKg fills m_dKg and
 * Format fills the texts; both leave the number and pounds they read unchanged, so neither spoils
 * the input of the other. For pounds and ounces, m_nPounds holds the pounds and m_dValue the
 * ounces, and a negative weight has the sign on both parts.
 */
#include "core/weight/WeightValue.h"

#include <QTest>
#include <limits>

class TestWeightValue : public QObject
{
  Q_OBJECT

private slots:
  void emptyState();
  void toKg_data();
  void toKg();
  void toKgRefusesUnknownUnit_data();
  void toKgRefusesUnknownUnit();
  void format_data();
  void format();
  void copyKeepsEveryField();
  void unitText_data();
  void unitText();
};

namespace {

// Every field differs from its empty state, so a Reset or a copy that misses one is noticed. m_dKg
// is 5.6 and not the exact 197.5 * 0.0283495 = 5.59902625, so an unwanted recalculation would show
// as well.
CWeightValue Filled()
{
  CWeightValue value;
  value.m_dValue = 5.5;
  value.m_nPounds = 12;
  value.m_nUnit = WEIGHT_UNIT_LB_OZ;
  value.m_strNumber = QStringLiteral("12 5.5");
  value.m_strUnit = QStringLiteral("lb/oz");
  value.m_dKg = 5.6;
  value.m_nDecimals = 1;
  value.m_bValid = 1;
  return value;
}

// A failing QCOMPARE returns from this helper alone: the test is marked as failed, but the calling
// slot goes on.
void VerifyEmpty(const CWeightValue& value)
{
  QCOMPARE(value.m_dValue, -1.0);
  QCOMPARE(value.m_nPounds, 0);
  QCOMPARE(value.m_nUnit, quint8(WEIGHT_UNIT_NONE));
  QVERIFY(value.m_strNumber.isEmpty());
  QVERIFY(value.m_strUnit.isEmpty());
  QCOMPARE(value.m_dKg, -1.0);
  QCOMPARE(value.m_nDecimals, quint8(255));
  QCOMPARE(value.m_bValid, 0);
}

} // namespace

void TestWeightValue::emptyState()
{
  CWeightValue fresh;
  VerifyEmpty(fresh);
  // Without a unit ToKg refuses and m_dKg keeps its -1, so an empty value cannot be taken for a
  // weight of zero.
  QVERIFY(!fresh.ToKg());
  QCOMPARE(fresh.m_dKg, -1.0);

  CWeightValue reset = Filled();
  reset.Reset();
  VerifyEmpty(reset);
}

void TestWeightValue::toKg_data()
{
  QTest::addColumn<int>("nUnit");
  QTest::addColumn<double>("dValue");
  QTest::addColumn<int>("nPounds");
  QTest::addColumn<double>("dKg");

  QTest::newRow("kg is itself") << int(WEIGHT_UNIT_KG) << 12.345 << 0 << 12.345;
  QTest::newRow("1500 g") << int(WEIGHT_UNIT_G) << 1500.0 << 0 << 1.5;
  QTest::newRow("1 lb") << int(WEIGHT_UNIT_LB) << 1.0 << 0 << 0.45359237;
  QTest::newRow("2 lb") << int(WEIGHT_UNIT_LB) << 2.0 << 0 << 0.90718474;
  QTest::newRow("3 oz") << int(WEIGHT_UNIT_OZ) << 3.0 << 0 << 0.0850485;
  // 16 oz gives 0.453592 kg, but 1 lb gives 0.45359237 kg: ounces have their own factor,
  // 0.0283495. The composite unit is counted in ounces too, so its pound is 16 * 0.0283495 kg.
  QTest::newRow("16 oz uses the indicator's factor") << int(WEIGHT_UNIT_OZ) << 16.0 << 0 << 0.453592;
  QTest::newRow("1 lb 0 oz") << int(WEIGHT_UNIT_LB_OZ) << 0.0 << 1 << 0.453592;
  QTest::newRow("1 lb 8 oz") << int(WEIGHT_UNIT_LB_OZ) << 8.0 << 1 << 0.680388;
  QTest::newRow("-3 lb 0 oz") << int(WEIGHT_UNIT_LB_OZ) << 0.0 << -3 << -1.360776;
  // Both parts are negative and add up: -2 * 16 - 4 = -36 ounces.
  QTest::newRow("-2 lb 4 oz") << int(WEIGHT_UNIT_LB_OZ) << -4.0 << -2 << -36 * 0.0283495;
  // 200000000 * 16 is 3200000000 ounces, more than a signed 32-bit integer holds, so the product
  // must be formed in a wider type.
  QTest::newRow("pounds beyond 32-bit ounces") << int(WEIGHT_UNIT_LB_OZ) << 0.0 << 200000000 << 90718400.0;
  QTest::newRow("negative kg") << int(WEIGHT_UNIT_KG) << -0.25 << 0 << -0.25;
}

void TestWeightValue::toKg()
{
  QFETCH(int, nUnit);
  QFETCH(double, dValue);
  QFETCH(int, nPounds);
  QFETCH(double, dKg);

  CWeightValue value;
  value.m_nUnit = static_cast<quint8>(nUnit);
  value.m_dValue = dValue;
  value.m_nPounds = nPounds;
  QVERIFY(value.ToKg());
  QCOMPARE(value.m_dKg, dKg);
  QCOMPARE(value.m_dValue, dValue);
  QCOMPARE(value.m_nPounds, nPounds);
}

void TestWeightValue::toKgRefusesUnknownUnit_data()
{
  QTest::addColumn<int>("nUnit");
  QTest::newRow("none") << int(WEIGHT_UNIT_NONE);
  QTest::newRow("first code past the composite unit") << 5;
  QTest::newRow("254") << 254;
}

void TestWeightValue::toKgRefusesUnknownUnit()
{
  QFETCH(int, nUnit);
  CWeightValue value = Filled();
  value.m_nUnit = static_cast<quint8>(nUnit);
  QVERIFY(!value.ToKg());
  // A refused conversion must leave the earlier kilogram value in place; 5.6 comes from Filled.
  QCOMPARE(value.m_dKg, 5.6);
}

// The number is right-aligned in seven characters and grows beyond that rather than being cut. For
// pounds and ounces the seven cover both parts: 12 lb 5.5 oz gives one leading blank, then 12, a
// blank and 5.5.
void TestWeightValue::format_data()
{
  QTest::addColumn<double>("dValue");
  QTest::addColumn<int>("nPounds");
  QTest::addColumn<int>("nUnit");
  QTest::addColumn<int>("nDecimals");
  QTest::addColumn<QString>("strNumber");
  QTest::addColumn<QString>("strUnit");

  const int kg = WEIGHT_UNIT_KG;
  const int lbOz = WEIGHT_UNIT_LB_OZ;
  QTest::newRow("no decimals, no point") << 12.0 << 0 << kg << 0 << "     12"
                                         << "kg";
  QTest::newRow("two decimals") << 12.5 << 0 << kg << 2 << "  12.50"
                                << "kg";
  QTest::newRow("rounds to the decimals") << 1.256 << 0 << kg << 2 << "   1.26"
                                          << "kg";
  QTest::newRow("wider than the field is not cut") << 123456.78 << 0 << int(WEIGHT_UNIT_G) << 2 << "123456.78"
                                                   << "g";
  QTest::newRow("negative") << -0.25 << 0 << kg << 3 << " -0.250"
                            << "kg";
  QTest::newRow("pounds") << 2.0 << 0 << int(WEIGHT_UNIT_LB) << 1 << "    2.0"
                          << "lb";
  QTest::newRow("ounces") << 3.5 << 0 << int(WEIGHT_UNIT_OZ) << 1 << "    3.5"
                          << "oz";

  QTest::newRow("12 lb 5.5 oz") << 5.5 << 12 << lbOz << 1 << " 12 5.5"
                                << "lb/oz";
  QTest::newRow("-12 lb 5.5 oz") << -5.5 << -12 << lbOz << 1 << "-12 5.5"
                                 << "lb/oz";
  QTest::newRow("0 lb 5.5 oz") << 5.5 << 0 << lbOz << 1 << "  0 5.5"
                               << "lb/oz";
  // The sign goes to the first position and the padding blank stays between it and the pounds. The
  // ounces are printed without a sign of their own.
  QTest::newRow("sign stays at position 0") << -5.5 << -3 << lbOz << 1 << "- 3 5.5"
                                            << "lb/oz";
  // The ounces are 0.0 and carry no sign, so it has to be taken from the pounds.
  QTest::newRow("sign from the pounds when no ounces") << 0.0 << -3 << lbOz << 1 << "- 3 0.0"
                                                       << "lb/oz";
  QTest::newRow("ten ounces leave two blanks") << 12.5 << 12 << lbOz << 1 << "12 12.5"
                                               << "lb/oz";
  QTest::newRow("pounds fill every blank") << 5.5 << 123 << lbOz << 1 << "123 5.5"
                                           << "lb/oz";
  QTest::newRow("too many pounds widen the text") << 5.5 << 1234 << lbOz << 1 << "1234 5.5"
                                                  << "lb/oz";
  QTest::newRow("no blank left for the sign") << -5.5 << -123 << lbOz << 1 << "-123 5.5"
                                              << "lb/oz";
  QTest::newRow("ounces without a blank") << 5.5 << 12 << lbOz << 6 << "12 5.500000"
                                          << "lb/oz";
  // The magnitude 2147483648 does not fit into a signed 32-bit integer, so negating the pounds in
  // that type would overflow.
  QTest::newRow("most negative pounds")
      << 0.0 << std::numeric_limits<qint32>::min() << lbOz << 1 << "-2147483648 0.0"
      << "lb/oz";

  // format() sets m_strUnit to "stored" beforehand; without a known unit code Format rewrites the
  // number but leaves that text alone.
  QTest::newRow("no unit keeps the unit text") << 12.0 << 0 << int(WEIGHT_UNIT_NONE) << 0 << "     12"
                                               << "stored";
  QTest::newRow("unknown code keeps the unit text") << 1.5 << 0 << 9 << 1 << "    1.5"
                                                    << "stored";
}

void TestWeightValue::format()
{
  QFETCH(double, dValue);
  QFETCH(int, nPounds);
  QFETCH(int, nUnit);
  QFETCH(int, nDecimals);
  QFETCH(QString, strNumber);
  QFETCH(QString, strUnit);

  CWeightValue value;
  value.m_dValue = dValue;
  value.m_nPounds = nPounds;
  value.m_nUnit = static_cast<quint8>(nUnit);
  value.m_nDecimals = static_cast<quint8>(nDecimals);
  value.m_strNumber = QStringLiteral("old");
  value.m_strUnit = QStringLiteral("stored");
  // 7.0 is the kilogram value of none of the rows, so finding it unchanged shows that Format does
  // not recalculate it.
  value.m_dKg = 7.0;
  value.m_bValid = 1;

  QVERIFY(value.Format());
  QCOMPARE(value.m_strNumber, strNumber);
  QCOMPARE(value.m_strUnit, strUnit);
  QCOMPARE(value.m_dValue, dValue);
  QCOMPARE(value.m_nPounds, nPounds);
  QCOMPARE(value.m_nUnit, quint8(nUnit));
  QCOMPARE(value.m_nDecimals, quint8(nDecimals));
  QCOMPARE(value.m_dKg, 7.0);
  QCOMPARE(value.m_bValid, 1);
}

void TestWeightValue::copyKeepsEveryField()
{
  const CWeightValue source = Filled();
  CWeightValue assigned;
  assigned = source;
  // Covers copy construction and assignment; assigned was built empty first and then overwritten.
  for (const CWeightValue& copy : {CWeightValue(source), assigned}) {
    QCOMPARE(copy.m_dValue, source.m_dValue);
    QCOMPARE(copy.m_nPounds, source.m_nPounds);
    QCOMPARE(copy.m_nUnit, source.m_nUnit);
    QCOMPARE(copy.m_strNumber, source.m_strNumber);
    QCOMPARE(copy.m_strUnit, source.m_strUnit);
    QCOMPARE(copy.m_dKg, source.m_dKg);
    QCOMPARE(copy.m_nDecimals, source.m_nDecimals);
    QCOMPARE(copy.m_bValid, source.m_bValid);
  }
}

void TestWeightValue::unitText_data()
{
  QTest::addColumn<int>("nUnit");
  QTest::addColumn<QString>("strText");
  QTest::newRow("kg") << int(WEIGHT_UNIT_KG) << "kg";
  QTest::newRow("g") << int(WEIGHT_UNIT_G) << "g";
  QTest::newRow("lb") << int(WEIGHT_UNIT_LB) << "lb";
  QTest::newRow("oz") << int(WEIGHT_UNIT_OZ) << "oz";
  QTest::newRow("lb/oz") << int(WEIGHT_UNIT_LB_OZ) << "lb/oz";
  QTest::newRow("none") << int(WEIGHT_UNIT_NONE) << "";
  // UnitText takes an int, so -1 arrives as it is instead of turning into 255, as it would in the
  // quint8 field m_nUnit.
  QTest::newRow("negative") << -1 << "";
}

void TestWeightValue::unitText()
{
  QFETCH(int, nUnit);
  QFETCH(QString, strText);
  QCOMPARE(CWeightValue::UnitText(nUnit), strText);
}

QTEST_GUILESS_MAIN(TestWeightValue)
#include "tst_weightvalue.moc"
