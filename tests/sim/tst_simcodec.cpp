/*
 * Pins down the static encoders of CSimCodec with tables of input and expected output, from a
 * single segment byte up to a whole status string, a limits string and a printout line. Qt Test
 * runs a slot once per row of the function with the same name plus _data, and QFETCH picks the
 * row's columns by name and type. Weights go in as kilograms and the codec converts them, so rows
 * in pounds build their input from KG_PER_LB. The slots share no state and can run in any order.
 */
#include "sim/SimCodec.h"

#include <QTest>

namespace {

constexpr double KG_PER_LB = 0.45359237;

double PoundsOunces(int nPounds, double dOunces)
{
  return (nPounds + dOunces / 16.0) * KG_PER_LB;
}

} // namespace

class TestSimCodec : public QObject
{
  Q_OBJECT

private slots:
  void segmentBytes_data()
  {
    QTest::addColumn<QChar>("glyph");
    QTest::addColumn<bool>("point");
    QTest::addColumn<int>("byte");
    // A segment is lit where its bit is 0, so the blank is 0xFF and the 8 leaves only bit 0 set.
    // That bit is the point: lighting it turns the 0x03 of a zero into 0x02.
    QTest::newRow("blank") << QChar(' ') << false << 0xFF;
    QTest::newRow("zero") << QChar('0') << false << 0x03;
    QTest::newRow("zero with point") << QChar('0') << true << 0x02;
    QTest::newRow("one") << QChar('1') << false << 0x9F;
    QTest::newRow("eight") << QChar('8') << false << 0x01;
    QTest::newRow("minus") << QChar('-') << false << 0xFD;
    QTest::newRow("I") << QChar('I') << false << 0xF3;
    QTest::newRow("D") << QChar('D') << false << 0x85;
    // -1 lies outside 0 to 0xFF, so a character without a pattern cannot be taken for a blank.
    QTest::newRow("no glyph") << QChar('x') << false << -1;
  }
  void segmentBytes()
  {
    QFETCH(QChar, glyph);
    QFETCH(bool, point);
    QFETCH(int, byte);
    QCOMPARE(CSimCodec::SegmentByte(glyph, point), byte);
  }

  void displayPatterns_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("pattern");
    QTest::newRow("zero at the right") << QStringLiteral("     0") << QByteArray("FFFFFFFFFF03");
    // The point has no position of its own but is merged into the digit before it: seven
    // characters still give six bytes, the last one 0x02 in place of 0x03.
    QTest::newRow("zero with point") << QStringLiteral("     0.") << QByteArray("FFFFFFFFFF02");
    QTest::newRow("every digit") << QStringLiteral("123456") << QByteArray("9F250D994941");
    QTest::newRow("minus and point") << QStringLiteral(" -7.890") << QByteArray("FFFD1E010903");
    // Text that does not fill exactly six positions gives an empty result; it is neither padded
    // nor cut.
    QTest::newRow("five positions") << QStringLiteral("12345") << QByteArray();
    QTest::newRow("seven positions") << QStringLiteral("1234567") << QByteArray();
    QTest::newRow("unknown glyph") << QStringLiteral("    E1") << QByteArray();
  }
  void displayPatterns()
  {
    QFETCH(QString, text);
    QFETCH(QByteArray, pattern);
    QCOMPARE(CSimCodec::EncodeDisplay(text), pattern);
  }

  void statusStringOfLampsAndDigits()
  {
    const QByteArray display = CSimCodec::EncodeDisplay(QStringLiteral("     0"));
    // The lamps go out inverted, 0x80 as 7F, while the check bits go out as they are, 0x10 | 0x04
    // | 0x01 as 15. Between them stand the twelve display digits and a 00, and another 00 ends the
    // string.
    QCOMPARE(
        CSimCodec::StatusString(SIM_LAMP_NET, display, SIM_CHECK_ACTIVE | SIM_CHECK_UNDER | SIM_CHECK_OVER2),
        QByteArray("7FFFFFFFFFFF03001500"));
    QCOMPARE(
        CSimCodec::StatusString(SIM_LAMP_KG | SIM_LAMP_ZERO | SIM_LAMP_MOTION, display, SIM_CHECK_ACCEPT),
        QByteArray("97FFFFFFFFFF03002000"));
    // Four display digits in place of twelve give an empty result, not a shortened string whose
    // later bytes would sit at the wrong offsets.
    QVERIFY(CSimCodec::StatusString(0, "FFFF", 0).isEmpty());
  }

  void messagePatterns_data()
  {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("pattern");
    // A message is not spelled out through EncodeDisplay: a minus there is FD, but the fifth byte
    // here is 02, and the eight letters of "overload" become six equal bytes.
    QTest::newRow("first row") << QStringLiteral("   z-s") << QByteArray("FFFFFF250249");
    QTest::newRow("error 0") << QStringLiteral("error 0") << QByteArray("617373FFFF03");
    // The trailing blank belongs to the name. Without it, as in the last row, nothing is found.
    QTest::newRow("trailing blank") << QStringLiteral("print ") << QByteArray("3173F313E1FF");
    QTest::newRow("overload") << QStringLiteral("overload") << QByteArray("3B3B3B3B3B3B");
    QTest::newRow("last row") << QStringLiteral("underload") << QByteArray("C7C7C7C7C7C7");
    QTest::newRow("not a message") << QStringLiteral("print") << QByteArray();
  }
  void messagePatterns()
  {
    QFETCH(QString, message);
    QFETCH(QByteArray, pattern);
    QCOMPARE(CSimCodec::MessagePattern(message), pattern);
  }

  void displayTexts_data()
  {
    QTest::addColumn<double>("kg");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero, no decimals") << 0.0 << int(SimUnit::Kg) << 0 << QStringLiteral("     0");
    // Blanks fill the text up to six positions. The point does not count as one, so a text with
    // decimals is seven characters long.
    QTest::newRow("zero, two decimals") << 0.0 << int(SimUnit::Kg) << 2 << QStringLiteral("   0.00");
    QTest::newRow("kg") << 12.5 << int(SimUnit::Kg) << 2 << QStringLiteral("  12.50");
    QTest::newRow("negative") << -1.25 << int(SimUnit::Kg) << 2 << QStringLiteral("  -1.25");
    // The sign is settled after rounding: -0.001 becomes 0.00 and must not keep its minus.
    QTest::newRow("rounds to zero without minus")
        << -0.001 << int(SimUnit::Kg) << 2 << QStringLiteral("   0.00");
    QTest::newRow("six digits fit") << 9999.99 << int(SimUnit::Kg) << 2 << QStringLiteral("9999.99");
    // 10000.00 needs seven digits, and -9999.99 needs six and a minus. Neither fits six positions,
    // so the text is empty.
    QTest::newRow("seven digits do not") << 10000.0 << int(SimUnit::Kg) << 2 << QString();
    QTest::newRow("minus takes a position") << -9999.99 << int(SimUnit::Kg) << 2 << QString();
    QTest::newRow("gram") << 1.0 << int(SimUnit::G) << 0 << QStringLiteral("  1000");
    QTest::newRow("pound") << KG_PER_LB << int(SimUnit::Lb) << 2 << QStringLiteral("   1.00");
    QTest::newRow("ounce") << KG_PER_LB << int(SimUnit::Oz) << 1 << QStringLiteral("   16.0");
    // The ounces follow the pounds with two digits before the point: 12 lb and 05.3 oz read
    // 1205.3.
    QTest::newRow("lb/oz") << PoundsOunces(12, 5.3) << int(SimUnit::LbOz) << 1 << QStringLiteral(" 1205.3");
    // 0.99999 lb is 15.99984 oz, which rounds to 16.0. That has to be carried into the pounds,
    // giving 1 lb 00.0 oz.
    QTest::newRow("lb/oz carries 16 oz")
        << 0.99999 * KG_PER_LB << int(SimUnit::LbOz) << 1 << QStringLiteral("  100.0");
    // Zero pounds are left blank, but the ounces keep their leading zero.
    QTest::newRow("lb/oz below a pound")
        << PoundsOunces(0, 5.5) << int(SimUnit::LbOz) << 1 << QStringLiteral("   05.5");
  }
  void displayTexts()
  {
    QFETCH(double, kg);
    QFETCH(int, unit);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(CSimCodec::DisplayText(kg, static_cast<SimUnit>(unit), decimals), text);
  }

  void limitsStrings_data()
  {
    QTest::addColumn<double>("underKg");
    QTest::addColumn<double>("overKg");
    QTest::addColumn<double>("tareKg");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("longForm");
    QTest::addColumn<QByteArray>("text");
    // A field is a blank or a minus, then the number filled with zeros to six characters, point
    // included. The long form has seven.
    QTest::newRow("short kg") << 12.5 << 15.0 << 0.0 << int(SimUnit::Kg) << 1 << false
                              << QByteArray("000, 0012.5, 0015.0, 0000.0,K");
    QTest::newRow("long kg") << 12.5 << 15.0 << 0.0 << int(SimUnit::Kg) << 1 << true
                             << QByteArray("000, 00012.5, 00015.0, 00000.0,K");
    QTest::newRow("negative under") << -2.0 << 3.0 << 0.5 << int(SimUnit::Kg) << 2 << false
                                    << QByteArray("000,-002.00, 003.00, 000.50,K");
    // A value too large for its field is held at the highest one that fits, 999.99 here, so the
    // field keeps its width.
    QTest::newRow("too large for the field") << 123456.0 << 1.0 << 0.0 << int(SimUnit::Kg) << 2 << false
                                             << QByteArray("000, 999.99, 001.00, 000.00,K");
    QTest::newRow("pounds") << 10 * KG_PER_LB << 20 * KG_PER_LB << 0.0 << int(SimUnit::Lb) << 0 << false
                            << QByteArray("000, 000010, 000020, 000000,L");
    // Pounds and ounces take two digits each with a blank between them, which replaces the plain
    // decimal number of the other units.
    QTest::newRow("lb/oz") << PoundsOunces(3, 0.0) << PoundsOunces(12, 5.3) << PoundsOunces(0, 8.0)
                           << int(SimUnit::LbOz) << 1 << true
                           << QByteArray("000, 03 00.0, 12 05.3, 00 08.0,Z");
  }
  void limitsStrings()
  {
    QFETCH(double, underKg);
    QFETCH(double, overKg);
    QFETCH(double, tareKg);
    QFETCH(int, unit);
    QFETCH(int, decimals);
    QFETCH(bool, longForm);
    QFETCH(QByteArray, text);
    QCOMPARE(CSimCodec::LimitsString(underKg, overKg, tareKg, static_cast<SimUnit>(unit), decimals, longForm),
             text);
  }

  void printoutLines_data()
  {
    QTest::addColumn<double>("kg");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<char>("tag");
    QTest::addColumn<QByteArray>("line");
    // After STX comes a column for the sign, then the number right-justified in seven characters.
    // The minus stays in its column, apart from the digits, as the next row shows.
    QTest::newRow("gross") << 1.2 << int(SimUnit::Kg) << 2 << 'G' << QByteArray("\x02    1.20 kg G \r\n");
    QTest::newRow("negative net") << -0.5 << int(SimUnit::Kg) << 2 << 'N'
                                  << QByteArray("\x02-   0.50 kg N \r\n");
    QTest::newRow("gram tare") << 0.25 << int(SimUnit::G) << 0 << 'T' << QByteArray("\x02     250 g T \r\n");
    // There is no split into pounds and ounces on paper: the weight is printed as decimal pounds.
    QTest::newRow("lb/oz prints pounds")
        << 2 * KG_PER_LB << int(SimUnit::LbOz) << 2 << 'G' << QByteArray("\x02    2.00 lb G \r\n");
    // 12345.678 has nine characters. The field grows and no digit is cut off.
    QTest::newRow("wider than the field")
        << 12345.678 << int(SimUnit::Kg) << 3 << 'G' << QByteArray("\x02 12345.678 kg G \r\n");
  }
  void printoutLines()
  {
    QFETCH(double, kg);
    QFETCH(int, unit);
    QFETCH(int, decimals);
    QFETCH(char, tag);
    QFETCH(QByteArray, line);
    QCOMPARE(CSimCodec::PrintoutLine(kg, static_cast<SimUnit>(unit), decimals, tag), line);
  }
};

// Supplies a main() with a QCoreApplication, so the test needs no window system. The class is
// declared in a .cpp file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestSimCodec)
#include "tst_simcodec.moc"
