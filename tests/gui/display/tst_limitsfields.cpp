/*
 * Checks CLimitsFields, the numbers behind the limits dialog, without a window. The tests follow a
 * value's way through it: LoadFromScale takes the limits from a CScale record, Edit changes one
 * field and recalculates those linked to it, and StoreToValues turns the result into weight
 * values; ParseNumber and FormatNumber convert between field text and number. QtTest runs each
 * test once for every row its _data function adds.
 */
#include "core/doc/Scale.h"
#include "gui/display/LimitsFields.h"
#include "tests/gui/display/PanelFixture.h"

#include <QtTest>

// The limits dialog's rules, without its window.
class tst_LimitsFields : public QObject
{
  Q_OBJECT

private slots:
  void load_data();
  void load();
  void link_data();
  void link();
  void store_data();
  void store();
  void parseNumber_data();
  void parseNumber();
  void formatNumber_data();
  void formatNumber();
};

// Accept is the middle of the limits and tolerance half their distance: for 100 and 300 kg, (100 +
// 300) / 2 = 200 and (300 - 100) / 2 = 100.
void tst_LimitsFields::load_data()
{
  QTest::addColumn<CWeightValue>("under");
  QTest::addColumn<CWeightValue>("over");
  QTest::addColumn<CWeightValue>("tare");
  QTest::addColumn<int>("nUnit");
  // Over, Under, Accept, Tolerance, Tare.
  QTest::addColumn<QList<double>>("fields");
  QTest::newRow("kg") << Weight(100, 0, WEIGHT_UNIT_KG, 1) << Weight(300, 0, WEIGHT_UNIT_KG, 1)
                      << Weight(50, 0, WEIGHT_UNIT_KG, 1) << 0 << QList<double>{300, 100, 200, 100, 50};
  // An upper limit of 10 below a lower one of 12 is raised to 12 on loading, which leaves accept
  // 12 and tolerance 0.
  QTest::newRow("over below under") << Weight(12, 0, WEIGHT_UNIT_LB, 1) << Weight(10, 0, WEIGHT_UNIT_LB, 1)
                                    << Weight(0, 0, WEIGHT_UNIT_LB, 1) << 2
                                    << QList<double>{12, 12, 12, 0, 0};
  // Only the pounds of a pound-and-ounce value are shown.
  QTest::newRow("lb/oz") << Weight(2.5, 3, WEIGHT_UNIT_LB_OZ, 1) << Weight(4.5, 7, WEIGHT_UNIT_LB_OZ, 1)
                         << Weight(8.0, 1, WEIGHT_UNIT_LB_OZ, 1) << 4 << QList<double>{7, 3, 5, 2, 1};
  // Weights that were never read load as -1. Accept and tolerance follow from them as usual: (-1 -
  // 1) / 2 = -1 and 0.
  QTest::newRow("never read") << CWeightValue() << CWeightValue() << CWeightValue() << 255
                              << QList<double>{-1, -1, -1, 0, -1};
}

void tst_LimitsFields::load()
{
  QFETCH(CWeightValue, under);
  QFETCH(CWeightValue, over);
  QFETCH(CWeightValue, tare);
  QFETCH(int, nUnit);
  QFETCH(QList<double>, fields);
  CScale scale;
  scale.m_under = under;
  scale.m_over = over;
  scale.m_tare = tare;
  // Any non-zero flag counts as net, not just 1.
  scale.m_bNet = 64;
  CLimitsFields limits;
  limits.LoadFromScale(scale);
  QCOMPARE(limits.m_nUnit, nUnit);
  QVERIFY(limits.m_bNet);
  // The inner parentheses keep the commas of the braced list from splitting it into several macro
  // arguments.
  QCOMPARE(
      (QList<double>{limits.m_dOver, limits.m_dUnder, limits.m_dAccept, limits.m_dTolerance, limits.m_dTare}),
      fields);
  // Loading again into the same object shows that a cleared flag is written too, not only a set
  // one.
  scale.m_bNet = 0;
  limits.LoadFromScale(scale);
  QVERIFY(!limits.m_bNet);
}

void tst_LimitsFields::link_data()
{
  QTest::addColumn<QList<int>>("edited");
  QTest::addColumn<QList<double>>("values");
  // Over, Under, Accept, Tolerance after the edits.
  QTest::addColumn<QList<double>>("fields");
  // Each row starts from the limits 4 and 1 that link() sets. Accept 5 with the old tolerance 1.5
  // gives 6.5 and 3.5; tolerance 0.5 then gives 5.5 and 4.5.
  QTest::newRow("accept, then tolerance") << QList<int>{LIMITS_FIELD_ACCEPT, LIMITS_FIELD_TOLERANCE}
                                          << QList<double>{5, 0.5} << QList<double>{5.5, 4.5, 5, 0.5};
  // Editing a limit works the other way round: 8 and 4.5 give accept 12.5 / 2 = 6.25 and tolerance
  // 3.5 / 2 = 1.75.
  QTest::newRow("then over") << QList<int>{LIMITS_FIELD_ACCEPT, LIMITS_FIELD_TOLERANCE, LIMITS_FIELD_OVER}
                             << QList<double>{5, 0.5, 8} << QList<double>{8, 4.5, 6.25, 1.75};
  QTest::newRow("under") << QList<int>{LIMITS_FIELD_UNDER} << QList<double>{2} << QList<double>{4, 2, 3, 1};
  // No range checks: a lower limit above the upper one gives a negative tolerance.
  QTest::newRow("under above over") << QList<int>{LIMITS_FIELD_UNDER} << QList<double>{6}
                                    << QList<double>{4, 6, 5, -1};
  QTest::newRow("tare links nothing")
      << QList<int>{LIMITS_FIELD_TARE} << QList<double>{9} << QList<double>{4, 1, 2.5, 1.5};
}

void tst_LimitsFields::link()
{
  QFETCH(QList<int>, edited);
  QFETCH(QList<double>, values);
  QFETCH(QList<double>, fields);
  CLimitsFields limits;
  // The four numbers have to agree with each other from the start, so that a row shows the effect
  // of its own edits alone.
  limits.m_dOver = 4;
  limits.m_dUnder = 1;
  limits.m_dAccept = 2.5;
  limits.m_dTolerance = 1.5;
  for (qsizetype n = 0; n < edited.size(); ++n) {
    const auto nField = static_cast<LimitsField>(edited[n]);
    limits.Edit(nField, values[n]);
    // Only the field being typed into is locked, and only until the others are written back.
    for (LimitsField nOther : {LIMITS_FIELD_UNDER, LIMITS_FIELD_OVER, LIMITS_FIELD_ACCEPT,
                               LIMITS_FIELD_TOLERANCE, LIMITS_FIELD_TARE})
      QCOMPARE(limits.IsLocked(nOther), nOther == nField && nField != LIMITS_FIELD_TARE);
    // The next pass expects no field but its own to be locked.
    limits.ClearLocks();
  }
  QCOMPARE((QList<double>{limits.m_dOver, limits.m_dUnder, limits.m_dAccept, limits.m_dTolerance}), fields);
}

void tst_LimitsFields::store_data()
{
  QTest::addColumn<int>("nUnit");
  QTest::addColumn<bool>("bNet");
  // Over, Under, Tare as typed.
  QTest::addColumn<QList<double>>("fields");
  // The upper, lower and tare values: number and pounds each.
  QTest::addColumn<QList<double>>("numbers");
  QTest::addColumn<QList<int>>("pounds");
  QTest::addColumn<int>("nStoredUnit");
  QTest::newRow("kg") << 0 << true << QList<double>{300, 100, 50} << QList<double>{300, 100, 50}
                      << QList<int>{0, 0, 0} << 0;
  QTest::newRow("not net: tare 0") << 1 << false << QList<double>{300, 100, 50} << QList<double>{300, 100, 0}
                                   << QList<int>{0, 0, 0} << 1;
  // In pounds and ounces the typed number is cut to whole pounds, 12.9 to 12, and the ounces are
  // stored as 0.
  QTest::newRow("lb/oz: whole pounds")
      << 4 << true << QList<double>{12.9, 3.2, 1.7} << QList<double>{0, 0, 0} << QList<int>{12, 3, 1} << 4;
  // The cut goes towards zero: -2.9 becomes -2, where rounding down would give -3.
  QTest::newRow("lb/oz negative") << 4 << true << QList<double>{-2.9, -3.2, 0} << QList<double>{0, 0, 0}
                                  << QList<int>{-2, -3, 0} << 4;
  // Without net the tare's pounds are 0 as well, although 1.7 was typed.
  QTest::newRow("lb/oz not net") << 4 << false << QList<double>{12.9, 3.2, 1.7} << QList<double>{0, 0, 0}
                                 << QList<int>{12, 3, 0} << 4;
  // A combo box without a selection has index -1; it is stored as unit 255.
  QTest::newRow("no unit chosen") << -1 << true << QList<double>{3, 1, 0} << QList<double>{3, 1, 0}
                                  << QList<int>{0, 0, 0} << 255;
}

void tst_LimitsFields::store()
{
  QFETCH(int, nUnit);
  QFETCH(bool, bNet);
  QFETCH(QList<double>, fields);
  QFETCH(QList<double>, numbers);
  QFETCH(QList<int>, pounds);
  QFETCH(int, nStoredUnit);
  CLimitsFields limits;
  limits.m_nUnit = nUnit;
  limits.m_bNet = bNet;
  limits.m_dOver = fields[0];
  limits.m_dUnder = fields[1];
  limits.m_dTare = fields[2];
  // Values from an earlier store are replaced whole.
  limits.m_upper = Weight(99, 9, WEIGHT_UNIT_G, 1);
  limits.StoreToValues();
  // In the order of the row's numbers and pounds: upper, lower, tare.
  const CWeightValue* values[] = {&limits.m_upper, &limits.m_lower, &limits.m_tare};
  for (int n = 0; n < 3; ++n) {
    QCOMPARE(values[n]->m_dValue, numbers[n]);
    QCOMPARE(values[n]->m_nPounds, pounds[n]);
    QCOMPARE(int(values[n]->m_nUnit), nStoredUnit);
    // Whatever the row, a stored value is not marked valid and carries neither decimals (255) nor
    // text, so code that takes it over must not expect them.
    QCOMPARE(values[n]->m_bValid, 0);
    QCOMPARE(int(values[n]->m_nDecimals), 255);
    QVERIFY(values[n]->m_strNumber.isEmpty());
  }
}

void tst_LimitsFields::parseNumber_data()
{
  QTest::addColumn<QString>("strText");
  QTest::addColumn<bool>("bOk");
  QTest::addColumn<double>("dValue");
  QTest::newRow("plain") << "12.5" << true << 12.5;
  QTest::newRow("blanks around") << "  -3 " << true << -3.0;
  QTest::newRow("exponent") << "1e3" << true << 1000.0;
  QTest::newRow("empty") << "" << false << 0.0;
  QTest::newRow("sign only") << "-" << false << 0.0;
  // The decimal sign is a point; a comma is refused rather than read as one.
  QTest::newRow("decimal comma") << "1,5" << false << 0.0;
  QTest::newRow("trailing text") << "12kg" << false << 0.0;
  QTest::newRow("infinity") << "inf" << false << 0.0;
  QTest::newRow("not a number") << "nan" << false << 0.0;
}

void tst_LimitsFields::parseNumber()
{
  QFETCH(QString, strText);
  QFETCH(bool, bOk);
  QFETCH(double, dValue);
  // Starts at the 0.0 that the refused rows expect, so a refused text may leave it alone or set it
  // to 0.
  double dParsed = 0.0;
  QCOMPARE(CLimitsFields::ParseNumber(strText, dParsed), bOk);
  QCOMPARE(dParsed, dValue);
}

void tst_LimitsFields::formatNumber_data()
{
  QTest::addColumn<double>("dValue");
  QTest::addColumn<QString>("expected");
  QTest::newRow("whole") << 12.0 << "12";
  QTest::newRow("quarter") << 6.25 << "6.25";
  // The sum is slightly more than 0.3 in binary (0.30000000000000004); at 15 significant digits
  // the excess disappears.
  QTest::newRow("15 digits") << 0.1 + 0.2 << "0.3";
  QTest::newRow("negative") << -1.75 << "-1.75";
  // Too long for 15 digits, so it turns to an exponent, a form ParseNumber accepts as well.
  QTest::newRow("large") << 1e20 << "1e+20";
}

void tst_LimitsFields::formatNumber()
{
  QFETCH(double, dValue);
  QFETCH(QString, expected);
  QCOMPARE(CLimitsFields::FormatNumber(dValue), expected);
}

// Creates no GUI application, so a test added here must not build a widget.
QTEST_GUILESS_MAIN(tst_LimitsFields)
#include "tst_limitsfields.moc"
