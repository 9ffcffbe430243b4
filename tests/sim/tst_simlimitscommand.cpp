/*
 * Feeds CSimLimitsCommand::Parse with set-limits commands and checks the unit and the three
 * weights it returns, or that it returns nothing. A command is "!I000", three fields for under,
 * over and tare, and a unit letter, all parted by commas. Whatever the unit, the parsed weights
 * are in kilograms, and an empty field stays without a value.
 */
#include "sim/SimLimitsCommand.h"

#include <QTest>

namespace {

constexpr double KG_PER_LB = 0.45359237;
// An empty field leaves the value out; the table marks it with this.
constexpr double NO_VALUE = -999.0;

// Lets a missing weight share a double column with real ones. The marker only works while no row
// has -999 kg as a real weight.
double ValueOr(const std::optional<double>& dKg)
{
  return dKg.value_or(NO_VALUE);
}

} // namespace

class TestSimLimitsCommand : public QObject
{
  Q_OBJECT

private slots:
  void parsesEveryUnitForm_data()
  {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("underKg");
    QTest::addColumn<double>("overKg");
    QTest::addColumn<double>("tareKg");
    QTest::newRow("kg") << QByteArray("!I000,00012.5,00015.0,00000.0,K") << int(SimUnit::Kg) << 12.5 << 15.0
                        << 0.0;
    QTest::newRow("kg without decimals")
        << QByteArray("!I000,0000012,0000015,0000003,K") << int(SimUnit::Kg) << 12.0 << 15.0 << 3.0;
    // Grams are divided by 1000: 12345.0 becomes 12.345 kg.
    QTest::newRow("gram with its last digit cleared")
        << QByteArray("!I000,12345.0,20000.0,00500.0,G") << int(SimUnit::G) << 12.345 << 20.0 << 0.5;
    QTest::newRow("pound") << QByteArray("!I000,00010.5,00020.0,00000.0,L") << int(SimUnit::Lb)
                           << 10.5 * KG_PER_LB << 20 * KG_PER_LB << 0.0;
    QTest::newRow("lb/oz, pounds only") << QByteArray("!I000,003 00.0,099 00.0,000 00.0,Z")
                                        << int(SimUnit::LbOz) << 3 * KG_PER_LB << 99 * KG_PER_LB << 0.0;
    // The blank parts pounds from ounces: 012 08.0 is 12 + 8 / 16 = 12.5 lb.
    QTest::newRow("lb/oz with ounces")
        << QByteArray("!I000,012 08.0,012 12.0,000 04.0,Z") << int(SimUnit::LbOz) << 12.5 * KG_PER_LB
        << 12.75 * KG_PER_LB << 0.25 * KG_PER_LB;
    // Empty fields are valid and come back without values, so the caller can tell "leave as it is"
    // from a zero.
    QTest::newRow("ounce fields are empty")
        << QByteArray("!I000,,,,O") << int(SimUnit::Oz) << NO_VALUE << NO_VALUE << NO_VALUE;
    // The zeros of the padding stand before the minus: 000-3.0 has to be read as -3.0.
    QTest::newRow("negative, padded in front")
        << QByteArray("!I000,000-3.0,00015.0,00000.0,K") << int(SimUnit::Kg) << -3.0 << 15.0 << 0.0;
    // Zeros are real values here and must not turn into missing ones.
    QTest::newRow("all zeros") << QByteArray("!I000,0000000,0000000,0000000,K") << int(SimUnit::Kg) << 0.0
                               << 0.0 << 0.0;
  }
  void parsesEveryUnitForm()
  {
    QFETCH(QByteArray, command);
    QFETCH(int, unit);
    QFETCH(double, underKg);
    QFETCH(double, overKg);
    QFETCH(double, tareKg);
    const std::optional<CSimLimitsCommand> limits = CSimLimitsCommand::Parse(command);
    QVERIFY(limits.has_value());
    QCOMPARE(int(limits->m_eUnit), unit);
    // QCOMPARE on doubles allows a tiny relative difference, enough for the unit conversions.
    // Against 0.0 that leaves no room, so a zero has to be exact.
    QCOMPARE(ValueOr(limits->m_dUnderKg), underKg);
    QCOMPARE(ValueOr(limits->m_dOverKg), overKg);
    QCOMPARE(ValueOr(limits->m_dTareKg), tareKg);
  }

  void refusesWhatIsNoCommand_data()
  {
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("wrong prefix") << QByteArray("!I001,00012.5,00015.0,00000.0,K");
    QTest::newRow("field missing") << QByteArray("!I000,00012.5,00015.0,K");
    QTest::newRow("field too many") << QByteArray("!I000,00012.5,00015.0,00000.0,00000.0,K");
    QTest::newRow("unknown unit") << QByteArray("!I000,00012.5,00015.0,00000.0,X");
    QTest::newRow("unit missing") << QByteArray("!I000,00012.5,00015.0,00000.0,");
    QTest::newRow("letter in a number") << QByteArray("!I000,x0012.5,00015.0,00000.0,K");
    QTest::newRow("two points") << QByteArray("!I000,0012.5.,00015.0,00000.0,K");
    QTest::newRow("minus alone") << QByteArray("!I000,000000-,00015.0,00000.0,K");
    // One bad field is enough to refuse the whole command: only the second lacks its blank.
    QTest::newRow("lb/oz without blank") << QByteArray("!I000,003 00.0,09900.0,000 00.0,Z");
    QTest::newRow("lb/oz with broken pounds") << QByteArray("!I000,3.5 00.0,099 00.0,000 00.0,Z");
    // The blank has a meaning only with unit Z; with K it makes the number invalid.
    QTest::newRow("blank outside lb/oz") << QByteArray("!I000,012 5.0,00015.0,00000.0,K");
  }
  void refusesWhatIsNoCommand()
  {
    QFETCH(QByteArray, command);
    QVERIFY(!CSimLimitsCommand::Parse(command).has_value());
  }
};

QTEST_GUILESS_MAIN(TestSimLimitsCommand)
#include "tst_simlimitscommand.moc"
