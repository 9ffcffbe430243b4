/*
 * Table-driven checks of the text sent to an indicator: the frame around a command, the bytes that
 * go on the wire, fixed-width numbers, and the command that sets the limits. Qt Test runs a
 * function ending in _data first, then the test of the same name once for each row it added,
 * fetching the columns by name. The expected bytes are written out by hand rather than computed,
 * so a changed digit, blank or separator shows up as a failed row. An empty expected array stands
 * for input that must be refused.
 */
#include "core/line/RequestText.h"
#include "core/weight/WeightValue.h"

#include <QTest>
#include <limits>

namespace {

// A limit as the limit dialog hands it over: the number, or for the composite unit the whole pounds.
CWeightValue Limit(double dNumber, quint8 nUnit)
{
  // The two ways of holding a weight are kept apart: a composite value has its number in m_nPounds
  // and zero in m_dValue, while the other units leave m_nPounds as CWeightValue sets it up. The
  // tests on mixed units rely on this.
  CWeightValue value;
  value.m_nUnit = nUnit;
  if (nUnit == WEIGHT_UNIT_LB_OZ) {
    // The cast drops a fraction, so 3.9 would become 3 pounds.
    value.m_nPounds = static_cast<qint32>(dNumber);
    value.m_dValue = 0.0;
  } else {
    value.m_dValue = dNumber;
  }
  return value;
}

} // namespace

class TestRequestText : public QObject
{
  Q_OBJECT

private slots:
  // The address is written as two digits after byte 01, and -1 means no address. The literals are
  // split after \x01 because a hex escape takes in all hex digits that follow: "\x0107" would be
  // read as one escape that is too large for a char.
  void frame_data()
  {
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("address 7") << 7 << QByteArray("?S")
                               << QByteArray("\x01"
                                             "07?S")
                               << QByteArray("\x01"
                                             "07?S\r\n");
    QTest::newRow("address 0") << 0 << QByteArray("Y")
                               << QByteArray("\x01"
                                             "00Y")
                               << QByteArray("\x01"
                                             "00Y\r\n");
    QTest::newRow("address 10") << 10 << QByteArray("?I")
                                << QByteArray("\x01"
                                              "10?I")
                                << QByteArray("\x01"
                                              "10?I\r\n");
    QTest::newRow("address 99") << 99 << QByteArray("VB2")
                                << QByteArray("\x01"
                                              "99VB2")
                                << QByteArray("\x01"
                                              "99VB2\r\n");
    QTest::newRow("no address") << -1 << QByteArray("?V") << QByteArray("?V") << QByteArray("?V\r\n");
    QTest::newRow("blanks, no address")
        << -1 << QByteArray(" ab ") << QByteArray(" ab ") << QByteArray("ab\r\n");
    // The blank after the address survives because it is no longer at the start of the frame; just
    // the trailing one is removed.
    QTest::newRow("blanks, address 3") << 3 << QByteArray(" ab ")
                                       << QByteArray("\x01"
                                                     "03 ab ")
                                       << QByteArray("\x01"
                                                     "03 ab\r\n");
    // Line ends already in the command are stripped before the wire's own is added, so the result
    // does not end in two.
    QTest::newRow("tabs and line ends typed")
        << -1 << QByteArray("\tVB2\r\n") << QByteArray("\tVB2\r\n") << QByteArray("VB2\r\n");
    QTest::newRow("only blanks") << -1 << QByteArray("   ") << QByteArray("   ") << QByteArray("\r\n");
    // Trimming must stop at white space: the escape byte at the front and the 02 at the end are
    // part of the command. The split before A is needed because A is itself a hex digit.
    QTest::newRow("other control bytes stay") << -1
                                              << QByteArray("\x1b"
                                                            "A\x02")
                                              << QByteArray("\x1b"
                                                            "A\x02")
                                              << QByteArray("\x1b"
                                                            "A\x02\r\n");
  }
  void frame()
  {
    QFETCH(int, address);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, wire);
    QCOMPARE(RequestFrame(address, command), frame);
    // The wire bytes are made from the finished frame, not from the command, so the trimming sees
    // the address as well.
    QCOMPARE(RequestWireBytes(RequestFrame(address, command)), wire);
  }

  // The width is a minimum filled with leading zeros, and the point and sign count towards it:
  // 12.5 with width 7 and one decimal gives 00012.5, seven characters.
  void formatFixed_data()
  {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("one decimal") << 12.5 << 7 << 1 << QByteArray("00012.5");
    QTest::newRow("no decimals") << 12.5 << 7 << 0 << QByteArray("0000012");
    // Rounding would give 00013.0 here, a value above the one entered.
    QTest::newRow("decimals cut, not rounded") << 12.99 << 7 << 1 << QByteArray("00012.9");
    QTest::newRow("zero") << 0.0 << 7 << 2 << QByteArray("0000.00");
    // The nine characters exceed the width of 7 and are still accepted, so a result longer than
    // the width is not by itself an error.
    QTest::newRow("six decimals") << 12.5 << 7 << 6 << QByteArray("12.500000");
    QTest::newRow("seven digits, no decimals") << 1234567.0 << 7 << 0 << QByteArray("1234567");
    // The same number passes without decimals in the row above; with a decimal it is refused
    // rather than shortened.
    QTest::newRow("seven digits with decimals") << 1234567.0 << 7 << 1 << QByteArray();
    QTest::newRow("eight digits") << 12345678.0 << 7 << 0 << QByteArray();
    QTest::newRow("wider than the width") << 123456.7 << 7 << 1 << QByteArray("123456.7");
    QTest::newRow("negative") << -12.5 << 7 << 1 << QByteArray("-0012.5");
    QTest::newRow("negative, sign fills the width") << -123456.0 << 7 << 0 << QByteArray("-123456");
    // The sign takes a place: six digits and a minus fill the width of 7, seven digits no longer
    // fit.
    QTest::newRow("negative, too long") << -1234567.0 << 7 << 0 << QByteArray();
    // These values lie far outside the range of the integer types, so the size has to be checked
    // before a conversion to an integer.
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << 7 << 0 << QByteArray();
    QTest::newRow("smallest double") << std::numeric_limits<double>::lowest() << 7 << 0 << QByteArray();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 7 << 1 << QByteArray();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 7 << 1 << QByteArray();
    QTest::newRow("seven decimals") << 12.5 << 7 << 7 << QByteArray();
    QTest::newRow("negative decimals") << 12.5 << 7 << -1 << QByteArray();
    QTest::newRow("width 0") << 0.5 << 0 << 0 << QByteArray();
    QTest::newRow("negative width") << 5.0 << -3 << 0 << QByteArray();
  }
  void formatFixed()
  {
    QFETCH(double, value);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QByteArray, text);
    QCOMPARE(FormatFixed(value, width, decimals), text);
  }

  // The columns follow the order in the command, which is under, over, tare, then the unit letter.
  void setLimits_data()
  {
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("under");
    QTest::addColumn<double>("over");
    QTest::addColumn<double>("tare");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("kilograms") << 0 << 12.5 << 15.0 << 0.0 << 1
                               << QByteArray("!I000,00012.5,00015.0,00000.0,K");
    QTest::newRow("pounds") << 2 << 3.25 << 4.5 << 0.5 << 2 << QByteArray("!I000,0003.25,0004.50,0000.50,L");
    // Grams lose their fraction but keep the decimals in the text: 12345.6 is sent as 12345.0.
    QTest::newRow("grams") << 1 << 12345.6 << 20000.0 << 0.0 << 1
                           << QByteArray("!I000,12345.0,20000.0,00000.0,G");
    // Without decimals, grams are cut down to tens: 1234 becomes 1230, 99 becomes 90 and 5 becomes
    // 0.
    QTest::newRow("grams, no decimals")
        << 1 << 1234.0 << 99.0 << 5.0 << 0 << QByteArray("!I000,0001230,0000090,0000000,G");
    // Pounds are held within 0 to 99, so 105 is sent as 099 and -2 as 000, each followed by zero
    // ounces.
    QTest::newRow("pounds and ounces")
        << 4 << 3.0 << 105.0 << -2.0 << 1 << QByteArray("!I000,003 00.0,099 00.0,000 00.0,Z");
    // For plain ounces the number fields stay empty, yet the commas and the unit letter are still
    // sent.
    QTest::newRow("ounces") << 3 << 12.0 << 16.0 << 0.0 << 1 << QByteArray("!I000,,,,O");
    // A limit that cannot be formatted leaves its own field empty; the other fields and the
    // command itself remain.
    QTest::newRow("seven-digit under limit")
        << 0 << 1234567.0 << 15.0 << 0.0 << 1 << QByteArray("!I000,,00015.0,00000.0,K");
    QTest::newRow("grams too large") << 1 << 1234567.0 << 15.0 << 0.0 << 1
                                     << QByteArray("!I000,,00015.0,00000.0,G");
    QTest::newRow("negative under limit")
        << 0 << -1.5 << 2.0 << 0.0 << 1 << QByteArray("!I000,-0001.5,00002.0,00000.0,K");
    // Without a known unit there is no letter to send, so the whole command is empty.
    QTest::newRow("no unit") << 255 << 12.5 << 15.0 << 0.0 << 1 << QByteArray();
    QTest::newRow("unknown unit") << 5 << 12.5 << 15.0 << 0.0 << 1 << QByteArray();
  }
  void setLimits()
  {
    QFETCH(int, unit);
    QFETCH(double, under);
    QFETCH(double, over);
    QFETCH(double, tare);
    QFETCH(int, decimals);
    QFETCH(QByteArray, command);
    const auto nUnit = static_cast<quint8>(unit);
    // The function takes the over value first, although the command text starts with the under
    // value; swapping the arguments would still compile.
    QCOMPARE(SetLimitsCommand(Limit(over, nUnit), Limit(under, nUnit), Limit(tare, nUnit), decimals),
             command);
  }

  void overUnitStandsForAll()
  {
    // Under and tare typed in another unit are still formatted as the over value's unit.
    const CWeightValue over = Limit(15.0, WEIGHT_UNIT_KG);
    // The under value of 7 pounds comes out as zero because kilograms are read from m_dValue, and
    // Limit put the 7 in m_nPounds. The tare of 1.5 grams is sent as 1.5 without conversion.
    QCOMPARE(SetLimitsCommand(over, Limit(7.0, WEIGHT_UNIT_LB_OZ), Limit(1.5, WEIGHT_UNIT_G), 1),
             QByteArray("!I000,00000.0,00015.0,00001.5,K"));
    // The reverse case: the composite format reads m_nPounds, which Limit does not set for
    // kilograms, so 3.5 and 15.0 both come out as zero.
    QCOMPARE(SetLimitsCommand(Limit(12.0, WEIGHT_UNIT_LB_OZ), Limit(3.5, WEIGHT_UNIT_KG), over, 1),
             QByteArray("!I000,000 00.0,012 00.0,000 00.0,Z"));
  }
};

// The moc output is included after the class because Q_OBJECT is used in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestRequestText)
#include "tst_requesttext.moc"
