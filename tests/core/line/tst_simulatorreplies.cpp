/*
 * Drives a simulated indicator with command texts and hands its raw replies to the decoders, for
 * weight status, limits and printed weighings. A test starts from a fresh indicator, sets it up in
 * kilograms, and passes one clock value to the timed calls, so no time passes for the indicator.
 * Decoded results are turned into short texts or lists, which the data rows spell out in full. The
 * limits test also goes the other way: it builds a command, sends it and reads back what was
 * stored.
 */
#include "core/doc/Scale.h"
#include "core/line/ReplyDecoder.h"
#include "core/line/RequestText.h"
#include "sim/SimIndicator.h"
#include "tests/core/line/WeightDescription.h"

#include <QTest>

// The decoders against what the simulated indicator actually sends, for every unit. The simulator
// encodes from the protocol's tables on its own, so a disagreement here is a fault on one side.

namespace {

constexpr double KG_PER_LB = 0.45359237;

// The text of a framed reply: what lies between STX and CR.
QByteArray FramedText(const QByteArray& reply)
{
  // With no STX this is -1 and the next search starts at 0, but the test below still returns an
  // empty text.
  const qsizetype nStx = reply.indexOf('\x02');
  const qsizetype nCr = reply.indexOf('\r', nStx + 1);
  // For STX, "abc", CR, LF the positions are 0 and 4, so 4 - 0 - 1 = 3 characters are taken and
  // the LF is left out.
  return nStx < 0 || nCr < 0 ? QByteArray() : reply.mid(nStx + 1, nCr - nStx - 1);
}

// Names come out in the order of the table, and list comparison is ordered, so the rows in
// status_data must follow it: {"neg", "kg"} matches, {"kg", "neg"} would not.
QStringList LitLamps(const CScale& scale)
{
  const std::pair<int, const char*> lamps[] = {
      {scale.m_bNet, "net"},       {scale.m_bZero, "zero"},   {scale.m_bMotion, "motion"},
      {scale.m_bNegative, "neg"},  {scale.m_bKg, "kg"},       {scale.m_bG, "g"},
      {scale.m_bLb, "lb"},         {scale.m_bOz, "oz"},       {scale.m_bAccept, "accept"},
      {scale.m_bUnder2, "under2"}, {scale.m_bUnder, "under"}, {scale.m_bOver, "over"},
      {scale.m_bOver2, "over2"},
  };
  QStringList lit;
  for (const auto& [nLamp, pszName] : lamps) {
    if (nLamp != 0)
      lit << QString::fromLatin1(pszName);
  }
  return lit;
}

// A limit in the indicator's own unit, as the limit dialog hands it over.
CWeightValue Limit(SimUnit eUnit, double dNumber)
{
  CWeightValue value;
  // The enumerator's number goes straight into the weight, so SimUnit must number the units as
  // m_nUnit does.
  value.m_nUnit = static_cast<quint8>(eUnit);
  // The composite unit carries its pounds in an integer field, so the cast cuts any fraction: 12.0
  // gives 12 pounds, and 12.5 would give 12 as well. The ounces keep their initial value.
  if (eUnit == SimUnit::LbOz)
    value.m_nPounds = static_cast<qint32>(dNumber);
  else
    value.m_dValue = dNumber;
  return value;
}

} // namespace

// Lets SimUnit be used as a test data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SimUnit)

class TestSimulatorReplies : public QObject
{
  Q_OBJECT

private slots:
  void status_data();
  void status();
  void keyMessageOnTheDisplay();
  void setLimitsRoundTrip_data();
  void setLimitsRoundTrip();
  void printout_data();
  void printout();
};

void TestSimulatorReplies::status_data()
{
  // Loads, tares and limits are in kilograms whatever the unit column says; the display text is in
  // that unit.
  QTest::addColumn<SimUnit>("unit");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<double>("loadKg");
  QTest::addColumn<double>("tareKg");
  QTest::addColumn<double>("underKg");
  QTest::addColumn<double>("overKg");
  QTest::addColumn<QString>("display");
  QTest::addColumn<QStringList>("lamps");
  // Numbers fill six positions from the right, and each unused one shows as two blanks. A sign
  // takes a position, the decimal point does not: 11.84 uses four, leaving 2 * 2 = 4 blanks, while
  // 9 uses one, leaving ten.
  const QString strBlanks4(4, u' ');
  // 12.34 - 0.5 = 11.84; the tare is what lights the net lamp.
  QTest::newRow("kg, net") << SimUnit::Kg << 2 << 12.34 << 0.5 << 0.0 << 0.0 << strBlanks4 + "11.84"
                           << QStringList{"net", "kg"};
  QTest::newRow("kg, negative") << SimUnit::Kg << 2 << -3.5 << 0.0 << 0.0 << 0.0 << strBlanks4 + "-3.50"
                                << QStringList{"neg", "kg"};
  QTest::newRow("kg, empty platform") << SimUnit::Kg << 2 << 0.0 << 0.0 << 0.0 << 0.0
                                      << QString(6, u' ') + "0.00" << QStringList{"zero", "kg"};
  QTest::newRow("g") << SimUnit::G << 0 << 2.5 << 0.0 << 0.0 << 0.0 << strBlanks4 + "2500"
                     << QStringList{"g"};
  QTest::newRow("lb") << SimUnit::Lb << 2 << 10 * KG_PER_LB << 0.0 << 0.0 << 0.0 << strBlanks4 + "10.00"
                      << QStringList{"lb"};
  QTest::newRow("oz") << SimUnit::Oz << 1 << KG_PER_LB << 0.0 << 0.0 << 0.0 << QString(6, u' ') + "16.0"
                      << QStringList{"oz"};
  // 12 lb 5.5 oz, with 16 ounces to the pound. The ounces take two digits before the point, so 12
  // and 05.5 run together as 1205.5.
  QTest::newRow("lb/oz") << SimUnit::LbOz << 1 << (12 + 5.5 / 16) * KG_PER_LB << 0.0 << 0.0 << 0.0
                         << QStringLiteral("  1205.5") << QStringList{"lb", "oz"};
  // Minus one pound and no ounces: -1 followed by 00.0.
  QTest::newRow("lb/oz, negative") << SimUnit::LbOz << 1 << -KG_PER_LB << 0.0 << 0.0 << 0.0
                                   << QStringLiteral("  -100.0") << QStringList{"neg", "lb", "oz"};
  QTest::newRow("overload") << SimUnit::Kg << 2 << 5000.0 << 0.0 << 0.0 << 0.0 << QStringLiteral("overload")
                            << QStringList{"kg"};
  // The message replaces the number, but the sign and unit lamps stay lit.
  QTest::newRow("underload") << SimUnit::Kg << 2 << -100.0 << 0.0 << 0.0 << 0.0 << QStringLiteral("underload")
                             << QStringList{"neg", "kg"};
  // From here on the limits are 10 and 20 kg. The rows above leave both at 0, and there no limit
  // lamp lights.
  QTest::newRow("accepted") << SimUnit::Kg << 0 << 15.0 << 0.0 << 10.0 << 20.0 << QString(8, u' ') + "15"
                            << QStringList{"kg", "accept"};
  QTest::newRow("under") << SimUnit::Kg << 0 << 9.0 << 0.0 << 10.0 << 20.0 << QString(10, u' ') + "9"
                         << QStringList{"kg", "under"};
  // Between 9 kg and 2 kg the lamp changes from under to under2, and one replaces the other; 21
  // and 40 kg do the same above the upper limit.
  QTest::newRow("far under") << SimUnit::Kg << 0 << 2.0 << 0.0 << 10.0 << 20.0 << QString(10, u' ') + "2"
                             << QStringList{"kg", "under2"};
  QTest::newRow("over") << SimUnit::Kg << 0 << 21.0 << 0.0 << 10.0 << 20.0 << QString(8, u' ') + "21"
                        << QStringList{"kg", "over"};
  QTest::newRow("far over") << SimUnit::Kg << 0 << 40.0 << 0.0 << 10.0 << 20.0 << QString(8, u' ') + "40"
                            << QStringList{"kg", "over2"};
}

void TestSimulatorReplies::status()
{
  QFETCH(SimUnit, unit);
  QFETCH(int, decimals);
  QFETCH(double, loadKg);
  QFETCH(double, tareKg);
  QFETCH(double, underKg);
  QFETCH(double, overKg);
  QFETCH(QString, display);
  QFETCH(QStringList, lamps);
  const auto tNow = CSimIndicator::Clock::now();
  CSimIndicator indicator(1);
  QVERIFY(indicator.SetUnit(unit, decimals));
  indicator.SetTare(tareKg);
  indicator.SetLimits(underKg, overKg);
  indicator.SetLoad(loadKg, tNow);
  const std::optional<QByteArray> reply = indicator.Answer("?S", tNow);
  QVERIFY(reply);
  CScale scale;
  // The status decoder takes the whole frame, unlike DecodeLimitsReply, which is given the text
  // without STX and CR.
  QCOMPARE(DecodeStatusReply(*reply, scale), 0);
  QCOMPARE(scale.m_strDisplay, display);
  QCOMPARE(LitLamps(scale), lamps);
}

void TestSimulatorReplies::keyMessageOnTheDisplay()
{
  // Zero pressed far from zero: the indicator refuses and shows its message for a moment.
  const auto tNow = CSimIndicator::Clock::now();
  CSimIndicator indicator(1);
  indicator.SetLoad(1000.0, tNow);
  // The refusal does not show here: the key press still gets an answer, and the message appears in
  // the next status.
  QVERIFY(indicator.Answer("VB2", tNow));
  CScale scale;
  // Asked at the same instant as the key press, so the message cannot have run out yet.
  QCOMPARE(DecodeStatusReply(*indicator.Answer("?S", tNow), scale), 0);
  QCOMPARE(scale.m_strDisplay, QStringLiteral("err zs"));
}

void TestSimulatorReplies::setLimitsRoundTrip_data()
{
  QTest::addColumn<SimUnit>("unit");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<bool>("longForm");
  QTest::addColumn<double>("under");
  QTest::addColumn<double>("over");
  QTest::addColumn<double>("tare");
  QTest::addColumn<QString>("limits");
  QTest::newRow("kg") << SimUnit::Kg << 2 << false << -3.5 << 15.25 << 1.75
                      << QStringLiteral("-3.5 kg d2 / 15.25 kg d2 / 1.75 kg d2 / 2");
  // Same weights and same expected text as the row before: the long form must not change what is
  // decoded.
  QTest::newRow("kg, long form") << SimUnit::Kg << 2 << true << -3.5 << 15.25 << 1.75
                                 << QStringLiteral("-3.5 kg d2 / 15.25 kg d2 / 1.75 kg d2 / 2");
  // The indicator is set to no decimals here, yet its limits come back with one.
  QTest::newRow("g") << SimUnit::G << 0 << false << -250.0 << 1500.0 << 100.0
                     << QStringLiteral("-250 g d1 / 1500 g d1 / 100 g d1 / 1");
  QTest::newRow("lb") << SimUnit::Lb << 2 << false << 2.5 << 10.0 << 0.25
                      << QStringLiteral("2.5 lb d2 / 10 lb d2 / 0.25 lb d2 / 2");
  // Ounce limits go out as empty fields, which the indicator takes as "unchanged".
  QTest::newRow("oz") << SimUnit::Oz << 1 << false << 8.0 << 16.0 << 2.0
                      << QStringLiteral("4 oz d1 / 32 oz d1 / 0 oz d1 / 1");
  QTest::newRow("lb/oz") << SimUnit::LbOz << 1 << true << 3.0 << 12.0 << 1.0
                         << QStringLiteral("3+0 lb/oz d1 / 12+0 lb/oz d1 / 1+0 lb/oz d1 / 1");
}

void TestSimulatorReplies::setLimitsRoundTrip()
{
  QFETCH(SimUnit, unit);
  QFETCH(int, decimals);
  QFETCH(bool, longForm);
  QFETCH(double, under);
  QFETCH(double, over);
  QFETCH(double, tare);
  QFETCH(QString, limits);
  const auto tNow = CSimIndicator::Clock::now();
  CSimIndicator indicator(1);
  QVERIFY(indicator.SetUnit(unit, decimals));
  indicator.SetLongLimits(longForm);
  // A quarter pound and two pounds are 4 oz and 32 oz, which is what the ounce row still expects
  // after its command. In the other rows the command replaces them.
  indicator.SetLimits(KG_PER_LB / 4, 2 * KG_PER_LB);

  // As the document does: the decimals of the last limits reply format the command.
  CScale scale;
  QCOMPARE(DecodeLimitsReply(FramedText(*indicator.Answer("?I", tNow)), scale), 0);
  // The command takes the upper limit first, while the decoded text below starts with the lower
  // one. The rows use different values for the two, so a swap would show.
  const QByteArray command =
      SetLimitsCommand(Limit(unit, over), Limit(unit, under), Limit(unit, tare), scale.m_nLimitDecimals);
  const std::optional<QByteArray> reply = indicator.Answer(command, tNow);
  QVERIFY2(reply, command.constData());
  QCOMPARE(DecodeLimitsReply(FramedText(*reply), scale), 0);
  // Asks again to see that the indicator kept the limits and did not just echo them. This decode
  // overwrites the one before, so the comparison below is about the stored values.
  QCOMPARE(DecodeLimitsReply(FramedText(*indicator.Answer("?I", tNow)), scale), 0);
  // The first arg call fills %1 to %3 together, and the second puts the number into the lowest
  // marker left, %4.
  const QString strDecoded =
      QStringLiteral("%1 / %2 / %3 / %4")
          .arg(DescribeWeight(scale.m_under), DescribeWeight(scale.m_over), DescribeWeight(scale.m_tare))
          .arg(scale.m_nLimitDecimals);
  QCOMPARE(strDecoded, limits);
}

void TestSimulatorReplies::printout_data()
{
  QTest::addColumn<SimUnit>("unit");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<double>("loadKg");
  QTest::addColumn<double>("tareKg");
  QTest::addColumn<QString>("record");
  QTest::addColumn<double>("netKg");
  QTest::newRow("kg") << SimUnit::Kg << 2 << 12.34 << 0.5
                      << QStringLiteral("12.34 kg d2 / 0.5 kg d2 / 11.84 kg d2") << 11.84;
  QTest::newRow("kg, negative net") << SimUnit::Kg << 2 << 0.25 << 0.5
                                    << QStringLiteral("0.25 kg d2 / 0.5 kg d2 / -0.25 kg d2") << -0.25;
  // Printed grams carry no decimals, unlike the gram limits above.
  QTest::newRow("g") << SimUnit::G << 0 << 2.5 << 0.0 << QStringLiteral("2500 g d0 / 0 g d0 / 2500 g d0")
                     << 2.5;
  QTest::newRow("lb") << SimUnit::Lb << 2 << 10 * KG_PER_LB << 0.0
                      << QStringLiteral("10 lb d2 / 0 lb d2 / 10 lb d2") << 10 * KG_PER_LB;
  QTest::newRow("oz") << SimUnit::Oz << 1 << KG_PER_LB << 0.0
                      << QStringLiteral("16 oz d1 / 0 oz d1 / 16 oz d1") << KG_PER_LB;
  // The composite unit prints in pounds.
  QTest::newRow("lb/oz") << SimUnit::LbOz << 1 << 12.25 * KG_PER_LB << 0.0
                         << QStringLiteral("12.25 lb d2 / 0 lb d2 / 12.25 lb d2") << 12.25 * KG_PER_LB;
}

void TestSimulatorReplies::printout()
{
  QFETCH(SimUnit, unit);
  QFETCH(int, decimals);
  QFETCH(double, loadKg);
  QFETCH(double, tareKg);
  QFETCH(QString, record);
  QFETCH(double, netKg);
  const auto tNow = CSimIndicator::Clock::now();
  CSimIndicator indicator(1);
  QVERIFY(indicator.SetUnit(unit, decimals));
  indicator.SetTare(tareKg);
  indicator.SetLoad(loadKg, tNow);
  // Print twice: two weighings in one "Y" reply.
  QVERIFY(indicator.Answer("VB1", tNow));
  QVERIFY(indicator.Answer("VB1", tNow));
  const QList<CPrintoutRecord> records = DecodePrintout(*indicator.Answer("Y", tNow));
  // Must come before the loop: with an empty list the loop would check nothing and the test would
  // pass.
  QCOMPARE(records.size(), 2);
  for (const CPrintoutRecord& printed : records) {
    QCOMPARE(DescribeWeight(printed.m_gross) + " / " + DescribeWeight(printed.m_tare) + " / " +
                 DescribeWeight(printed.m_net),
             record);
    // The net weight has been through printed decimals and a unit conversion, so it is compared
    // within a milligram instead of exactly.
    QVERIFY(qAbs(printed.m_net.m_dKg - netKg) < 1e-6);
  }
  // Reading the printout empties it, so a second "Y" brings no records.
  QVERIFY(DecodePrintout(*indicator.Answer("Y", tNow)).isEmpty());
}

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestSimulatorReplies)
#include "tst_simulatorreplies.moc"
