/*
 * Checks the decoders for the two replies that fill a CScale, the status reply with lamps and
 * display and the limits reply with three weights, along with the segment and field decoders on
 * their own. The two replies treat errors differently: a bad status reply changes nothing, while a
 * limits reply of the right length stores the fields it can read, clears the others and reports a
 * code. Most reply tests therefore start from a scale that is already filled, so that values
 * wrongly kept or wrongly cleared show up. Helpers turn the scale into lists and text for
 * comparison.
 */
#include "core/doc/Scale.h"
#include "core/line/DisplayMessages.h"
#include "core/line/ReplyDecoder.h"
#include "tests/core/line/WeightDescription.h"

#include <QTest>

namespace {

// The thirteen lamp flags in a fixed order: net, zero, motion, negative, kg, g, lb, oz,
// accept, under2, under, over, over2.
QList<int> Lamps(const CScale& scale)
{
  // The fields are compared as numbers because a lit lamp keeps the value of its bit, such as 0x80
  // for net, and not just 1.
  return {scale.m_bNet,   scale.m_bZero, scale.m_bMotion, scale.m_bNegative, scale.m_bKg,
          scale.m_bG,     scale.m_bLb,   scale.m_bOz,     scale.m_bAccept,   scale.m_bUnder2,
          scale.m_bUnder, scale.m_bOver, scale.m_bOver2};
}

// Everything the limits decoder may write, as one text.
QString LimitsOf(const CScale& scale)
{
  // The three weights are inserted in one call, and the decimal count then fills the remaining %4.
  return QStringLiteral("%1 / %2 / %3 / %4")
      .arg(DescribeWeight(scale.m_under), DescribeWeight(scale.m_over), DescribeWeight(scale.m_tare))
      .arg(scale.m_nLimitDecimals);
}

// A scale that already holds a decoded status and decoded limits, to show what a failure leaves.
CScale DecodedScale()
{
  CScale scale;
  // This reply lights all thirteen lamps, so a later reply has to switch lamps off and not merely
  // on. The display ends in a 1.
  DecodeStatusReply("00FFFFFFFFFF9F00FF00", scale);
  DecodeLimitsReply("000, 0001.5, 0002.5, 0000.5,L", scale);
  return scale;
}

} // namespace

class TestReplyDecoder : public QObject
{
  Q_OBJECT

private slots:
  void segmentByte_data()
  {
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QString>("text");
    // A dark place gives two blanks, not one, so the length of a display text varies with its
    // content.
    QTest::newRow("all dark") << QByteArray("FF") << QStringLiteral("  ");
    // A clear lowest bit adds the point to whatever the other bits show: 03 is 0 and 02 is 0 with
    // a point.
    QTest::newRow("dark with point") << QByteArray("FE") << QStringLiteral("  .");
    QTest::newRow("minus") << QByteArray("FD") << QStringLiteral("-");
    QTest::newRow("I") << QByteArray("F3") << QStringLiteral("I");
    QTest::newRow("D") << QByteArray("85") << QStringLiteral("D");
    QTest::newRow("0") << QByteArray("03") << QStringLiteral("0");
    QTest::newRow("0 with point") << QByteArray("02") << QStringLiteral("0.");
    QTest::newRow("1") << QByteArray("9F") << QStringLiteral("1");
    QTest::newRow("1 lower case") << QByteArray("9f") << QStringLiteral("1");
    QTest::newRow("2") << QByteArray("25") << QStringLiteral("2");
    QTest::newRow("3") << QByteArray("0D") << QStringLiteral("3");
    QTest::newRow("4") << QByteArray("99") << QStringLiteral("4");
    QTest::newRow("5") << QByteArray("49") << QStringLiteral("5");
    QTest::newRow("6") << QByteArray("41") << QStringLiteral("6");
    QTest::newRow("7") << QByteArray("1F") << QStringLiteral("7");
    QTest::newRow("8 with point, all lit") << QByteArray("00") << QStringLiteral("8.");
    QTest::newRow("8") << QByteArray("01") << QStringLiteral("8");
    QTest::newRow("9") << QByteArray("09") << QStringLiteral("9");
    QTest::newRow("no glyph") << QByteArray("FB") << QStringLiteral("?");
    QTest::newRow("no glyph with point") << QByteArray("7E") << QStringLiteral("?.");
    // Input that is not exactly two hexadecimal digits gives a question mark here, whereas inside
    // a status reply it makes the whole reply fail.
    QTest::newRow("not hexadecimal") << QByteArray("G3") << QStringLiteral("?");
    QTest::newRow("NUL bytes") << QByteArray(2, '\0') << QStringLiteral("?");
    QTest::newRow("one character") << QByteArray("0") << QStringLiteral("?");
    QTest::newRow("three characters") << QByteArray("030") << QStringLiteral("?");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("?");
  }
  void segmentByte()
  {
    QFETCH(QByteArray, hex);
    QFETCH(QString, text);
    QCOMPARE(DecodeSegmentByte(hex), text);
  }

  void statusReply_data()
  {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<int>>("lamps");
    QTest::addColumn<QString>("display");
    // The reply reads as 7F for the status lamps, six display bytes, two ignored characters, 15
    // for the limit lamps and two more ignored characters. Status lamps are lit by clear bits, so
    // 7F lights only 0x80, net. Limit lamps are lit by set bits: 15 holds 4 for under and 1 for
    // over2, and its 0x10 has no lamp.
    const QList<int> netUnderOver2 = {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1};
    // Five dark display bytes give two blanks each, and 03 gives the 0.
    const QString blanksThenZero = QString(10, u' ') + u'0';
    QTest::newRow("net, under, outer over")
        << QByteArray("7FFFFFFFFFFF03001500") << netUnderOver2 << blanksThenZero;
    QTest::newRow("CR LF after it") << QByteArray("7FFFFFFFFFFF03001500\r\n") << netUnderOver2
                                    << blanksThenZero;
    // CR and LF are removed wherever they stand before positions are counted, which leaves the
    // same twenty characters.
    QTest::newRow("CR and LF inside")
        << QByteArray("7FFFFF\rFFFFFF03\n001500\r") << netUnderOver2 << blanksThenZero;
    QTest::newRow("every lamp") << QByteArray("00FFFFFFFFFFFF00FF00")
                                << QList<int>{0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1, 0x20, 8, 4, 2, 1}
                                << QString(12, u' ');
    // D0 sets 0x80, 0x40 and 0x10 in the limit byte, and none of these belongs to a lamp.
    QTest::newRow("no lamp, ignored bits")
        << QByteArray("FFFFFFFFFFFFFF00D000") << QList<int>(13, 0) << QString(12, u' ');
    // f5 has the bits 8 and 2 clear, which light kg and lb; 20 in the limit byte lights accept.
    QTest::newRow("unit lamps, lower case")
        << QByteArray("f5FFFFFFFFFFFF002000") << QList<int>{0, 0, 0, 0, 8, 0, 2, 0, 0x20, 0, 0, 0, 0}
        << QString(12, u' ');
    // The two characters before the limit byte and the two after it are not even checked for being
    // hexadecimal.
    QTest::newRow("ignored characters hold anything")
        << QByteArray("7FFFFFFFFFFF03\0z15\xff?", 20) << netUnderOver2 << blanksThenZero;
    // A point shares a place with its digit: 9F 25 0D 02 99 FF gives 1, 2, 3, 0 with point, 4 and
    // two blanks.
    QTest::newRow("digits with point")
        << QByteArray("FF9F250D0299FF000000") << QList<int>(13, 0) << QStringLiteral("1230.4  ");
    QTest::newRow("byte without glyph")
        << QByteArray("FFFFFFFFFFFFFB000000") << QList<int>(13, 0) << QString(10, u' ') + u'?';
    QTest::newRow("point after the last digit") << QByteArray("FFFFFFFFFFFF02000000") << QList<int>(13, 0)
                                                << QString(10, u' ') + QStringLiteral("0.");
    QTest::newRow("message, lower case")
        << QByteArray("FF617373ffff03000000") << QList<int>(13, 0) << QStringLiteral("error 0");
    // A known pattern of all six bytes wins over the single digits. Read byte by byte,
    // FFFFFF250249 would give six blanks and 20.5.
    QTest::newRow("message kept with its blanks")
        << QByteArray("FFFFFFFF250249000000") << QList<int>(13, 0) << QStringLiteral("   z-s");
  }
  void statusReply()
  {
    QFETCH(QByteArray, reply);
    QFETCH(QList<int>, lamps);
    QFETCH(QString, display);
    // Starting from a filled scale shows that dark lamps are cleared and the old display is
    // replaced.
    CScale scale = DecodedScale();
    QCOMPARE(DecodeStatusReply(reply, scale), 0);
    QCOMPARE(Lamps(scale), lamps);
    QCOMPARE(scale.m_strDisplay, display);
  }

  // A reply must have exactly twenty characters once CR and LF are gone, with hexadecimal digits
  // in the status, display and limit bytes.
  void badStatusReplyChangesNothing_data()
  {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only CR LF") << QByteArray("\r\n");
    QTest::newRow("one character short") << QByteArray("7FFFFFFFFFFF0300150");
    QTest::newRow("one character more") << QByteArray("7FFFFFFFFFFF030015000");
    QTest::newRow("far too long") << QByteArray(4096, '0');
    QTest::newRow("status byte not hexadecimal") << QByteArray("7XFFFFFFFFFF03001500");
    // The status and display bytes before the fault are good, so this row shows that nothing is
    // stored until the whole reply has been checked.
    QTest::newRow("limit byte not hexadecimal") << QByteArray("7FFFFFFFFFFF0300 500");
    QTest::newRow("display not hexadecimal") << QByteArray("7FFFFFFFFFFF0g001500");
    QTest::newRow("NUL in the display") << QByteArray("7FFFFFFF\0FFF03001500", 20);
  }
  void badStatusReplyChangesNothing()
  {
    QFETCH(QByteArray, reply);
    CScale scale = DecodedScale();
    const CScale before = scale;
    QCOMPARE(DecodeStatusReply(reply, scale), -1);
    QCOMPARE(Lamps(scale), Lamps(before));
    QCOMPARE(scale.m_strDisplay, before.m_strDisplay);
  }

  void displayMessages_data()
  {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QString>("message");
    // Blanks are part of the messages: some end in one, and "no  dp" holds two in the middle.
    const std::pair<const char*, const char*> rows[] = {
        {"FFFFFF250249", "   z-s"},         {"617373FF2549", "err zs"},
        {"C1E113FF03FF", "button 0 fail"},  {"C1E113FF9FFF", "button 1 fail"},
        {"C1E113FF25FF", "button 2 fail"},  {"C1E113FF0DFF", "button 3 fail"},
        {"C1E113FF99FF", "button 4 fail"},  {"C1E113FF49FF", "button 5 fail"},
        {"C1E113FF41FF", "button 6 fail"},  {"C1E113FF1FFF", "button 7 fail"},
        {"617373FFFF03", "error 0"},        {"617373FFFF9F", "error 1"},
        {"617373FFFF25", "error 2"},        {"617373FFFF0D", "error 3"},
        {"617373FFFF99", "error 4"},        {"617373FFFF49", "error 5"},
        {"617373FFFF41", "error 6"},        {"617373FFFF1F", "error 7"},
        {"617373FFFF01", "error 8"},        {"617373FFFF09", "error 9"},
        {"8313FF617373", "un err"},         {"8503FF617373", "data output err"},
        {"1303FF6311E3", "no calibration"}, {"1303FF8313F3", "no units"},
        {"F385FF617373", "id error"},       {"49E11173E1FF", "start "},
        {"7111F3E3FF49", "fail signal"},    {"3173F313E1FF", "print "},
        {"49E103736185", "stored"},         {"F385FF738503", "id rdo"},
        {"F385FFF3E3E3", "id illegal"},     {"6161FF617373", "ee error"},
        {"F385FFF313C7", "no tolerance"},   {"73616311E3E3", "recall"},
        {"25FF6311E3FF", "zero calibr"},    {"617373FF63E3", "calibr error"},
        {"49FF6311E3FF", "s cal "},         {"617373FFE349", "low signal err"},
        {"617373FF6131", "error ep"},       {"1303FFFF8531", "no  dp"},
        {"6173730373FF", "error "},         {"E371FF020303", "lf -00"},
        {"1303FF854931", "no dsp"},         {"FF616731E189", "empty"},
        {"3B3B3B3B3B3B", "overload"},       {"C7C7C7C7C7C7", "underload"},
    };
    // A message added to the table without a row here fails at once, so the two lists cannot drift
    // apart in length.
    QCOMPARE(std::size(rows), g_displayMessages.size());
    for (const auto& [pszPattern, pszMessage] : rows)
      QTest::newRow(pszPattern) << QByteArray(pszPattern) << QString::fromLatin1(pszMessage);
  }
  void displayMessages()
  {
    QFETCH(QByteArray, pattern);
    QFETCH(QString, message);
    CScale scale;
    // FF in front means no status lamp. After the six pattern bytes come an ignored byte, 00 for
    // no limit lamp and another ignored byte, twenty characters in all.
    QCOMPARE(DecodeStatusReply("FF" + pattern + "FF00FF", scale), 0);
    QCOMPARE(scale.m_strDisplay, message);
    QCOMPARE(DecodeStatusReply("FF" + pattern.toLower() + "FF00FF", scale), 0);
    QCOMPARE(scale.m_strDisplay, message);
  }

  // The result is 0 for success, 1 for a wrong prefix or separator, and 2, 3 or 4 when under, over
  // or tare cannot be read. The expected text lists under, over, tare and the number of decimals.
  void limitsReply_data()
  {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("limits");
    // The short form has 29 characters with fields of seven; the long form below has 32 with
    // fields of eight. In both, a field starts with its sign place.
    QTest::newRow("short form") << QByteArray("000, 0012.5, 0015.0, 0000.0,K") << 0
                                << QStringLiteral("12.5 kg d1 / 15 kg d1 / 0 kg d1 / 1");
    QTest::newRow("long form") << QByteArray("000, 0012.50, 0015.00,-0000.25,L") << 0
                               << QStringLiteral("12.5 lb d2 / 15 lb d2 / -0.25 lb d2 / 2");
    QTest::newRow("unit letter lower case") << QByteArray("000, 0012.5, 0015.0, 0000.0,g") << 0
                                            << QStringLiteral("12.5 g d1 / 15 g d1 / 0 g d1 / 1");
    // The blank inside a field splits pounds from ounces: after the sign place, 12 05.3 is 12
    // pounds and 5.3 ounces.
    QTest::newRow("pounds and ounces")
        << QByteArray("000, 12 05.3, 15 00.0, 00 00.0,Z") << 0
        << QStringLiteral("12+5.3 lb/oz d1 / 15+0 lb/oz d1 / 0+0 lb/oz d1 / 1");
    // Leading zeros must not switch to octal, where 08 would stop at 0 and 010 would be 8.
    QTest::newRow("zero-padded pounds are decimal")
        << QByteArray("000, 08 05.3, 010 0.0, 00 00.0,Z") << 0
        << QStringLiteral("8+5.3 lb/oz d1 / 10+0 lb/oz d1 / 0+0 lb/oz d1 / 1");
    QTest::newRow("no point") << QByteArray("000, 000125, 000150, 000000,O") << 0
                              << QStringLiteral("125 oz d0 / 150 oz d0 / 0 oz d0 / 0");
    // A wrong prefix or separator is reported, but the three weights are still decoded and stored.
    QTest::newRow("wrong prefix") << QByteArray("001, 0012.5, 0015.0, 0000.0,K") << 1
                                  << QStringLiteral("12.5 kg d1 / 15 kg d1 / 0 kg d1 / 1");
    QTest::newRow("wrong last separator") << QByteArray("000, 0012.5, 0015.0, 0000.0;K") << 1
                                          << QStringLiteral("12.5 kg d1 / 15 kg d1 / 0 kg d1 / 1");
    QTest::newRow("wrong separator, long form") << QByteArray("000, 0012.50; 0015.00, 0000.25,L") << 1
                                                << QStringLiteral("12.5 lb d2 / 15 lb d2 / 0.25 lb d2 / 2");
    // The scale held 1.5 lb as its under limit before. A field that fails is cleared, not left at
    // the old value, and the other fields are stored.
    QTest::newRow("under without sign") << QByteArray("000,x0012.5, 0015.0, 0000.0,K") << 2
                                        << QStringLiteral("empty / 15 kg d1 / 0 kg d1 / 1");
    QTest::newRow("over without sign") << QByteArray("000, 0012.5,x0015.0, 0000.0,K") << 3
                                       << QStringLiteral("12.5 kg d1 / empty / 0 kg d1 / 1");
    QTest::newRow("tare without sign") << QByteArray("000, 0012.5, 0015.0,x0000.0,K") << 4
                                       << QStringLiteral("12.5 kg d1 / 15 kg d1 / empty / 1");
    // The prefix, under and tare are all wrong here, and the code of the tare, 4, replaces the
    // earlier 1 and 2.
    QTest::newRow("the last failing field decides")
        << QByteArray("001,x0012.5, 0015.0,x0000.0,K") << 4 << QStringLiteral("empty / 15 kg d1 / empty / 1");
    // Pounds other than zero are accepted only with the combined unit Z, not with K.
    QTest::newRow("pounds with another unit") << QByteArray("000, 1 05.3, 0015.0, 0000.0,K") << 2
                                              << QStringLiteral("empty / 15 kg d1 / 0 kg d1 / 1");
    // The one unit letter serves all three fields, so an unknown letter clears them all and the
    // last of them sets the code to 4.
    QTest::newRow("unknown unit") << QByteArray("000, 0012.5, 0015.0, 0000.0,X") << 4
                                  << QStringLiteral("empty / empty / empty / 1");
    // One NUL stands in the sign place of under and one replaces the last separator; code 2
    // outranks 1. The literal is split so that \0 does not swallow the zeros after it as an octal
    // escape.
    QTest::newRow("NUL bytes") << QByteArray("000,\0"
                                             "0012.5, 0015.0, 0000.0\0K",
                                             29)
                               << 2 << QStringLiteral("empty / 15 kg d1 / 0 kg d1 / 1");
    QTest::newRow("garbage of the right length")
        << QByteArray(29, '\xff') << 4 << QStringLiteral("empty / empty / empty / 0");
    // Decimals are counted from the first point in the under field, even when that field fails: in
    // .0012.50 seven characters follow it.
    QTest::newRow("point in the sign place") << QByteArray("000,.0012.50, 0015.00, 0000.25,L") << 2
                                             << QStringLiteral("empty / 15 lb d2 / 0.25 lb d2 / 7");
  }
  void limitsReply()
  {
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QString, limits);
    CScale scale = DecodedScale();
    QCOMPARE(DecodeLimitsReply(reply, scale), result);
    QCOMPARE(LimitsOf(scale), limits);
  }

  // Only lengths of 29 and 32 are accepted. Any other gives -1 and leaves the scale as it was.
  void badLimitsLengthChangesNothing_data()
  {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("28") << QByteArray("000, 0012.5, 0015.0, 0000.0,");
    QTest::newRow("30") << QByteArray("000, 0012.5, 0015.0, 0000.0,KK");
    QTest::newRow("31") << QByteArray("000, 0012.50, 0015.00, 0000.25,");
    QTest::newRow("33") << QByteArray("000, 0012.50, 0015.00, 0000.25,LL");
    // Unlike the status decoder, this one does not remove CR, so a line end left on the reply
    // makes it too long.
    QTest::newRow("with CR") << QByteArray("000, 0012.5, 0015.0, 0000.0,K\r");
    QTest::newRow("far too long") << QByteArray(100000, ',');
  }
  void badLimitsLengthChangesNothing()
  {
    QFETCH(QByteArray, reply);
    CScale scale = DecodedScale();
    const QString strBefore = LimitsOf(scale);
    QCOMPARE(DecodeLimitsReply(reply, scale), -1);
    QCOMPARE(LimitsOf(scale), strBefore);
  }

  void limitField_data()
  {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("number");
    QTest::addColumn<double>("kg");
    QTest::newRow("kilograms") << QByteArray(" 0012.5") << QByteArray("K") << QStringLiteral("12.5 kg d1")
                               << QStringLiteral("0012.5") << 12.5;
    // The unit text keeps the letter as received, here a small l, while the description shows the
    // unit it stands for. In kilograms this is -2 * 0.45359237.
    QTest::newRow("negative pounds") << QByteArray("-0002.0") << QByteArray("l") << QStringLiteral("-2 lb d1")
                                     << QStringLiteral("0002.0") << -0.90718474;
    // Only the digits of the pounds are cut from the number text, so the blank before the ounces
    // stays. The weight is 12 * 16 + 5.3 = 197.3 ounces.
    QTest::newRow("pounds and ounces")
        << QByteArray(" 12 05.3") << QByteArray("Z") << QStringLiteral("12+5.3 lb/oz d1")
        << QStringLiteral(" 05.3") << (192 + 5.3) * 0.0283495;
    // The sign applies to both parts: minus 1 pound and minus 8 ounces make -(16 + 8) = -24
    // ounces.
    QTest::newRow("negative pounds and ounces")
        << QByteArray("-1 08.0") << QByteArray("z") << QStringLiteral("-1+-8 lb/oz d1")
        << QStringLiteral(" 08.0") << -24 * 0.0283495;
    QTest::newRow("08 pounds") << QByteArray(" 08 05.3") << QByteArray("Z")
                               << QStringLiteral("8+5.3 lb/oz d1") << QStringLiteral(" 05.3")
                               << (128 + 5.3) * 0.0283495;
    // Two blanks before the 7 and one after it remain once the digit is cut out, hence three in
    // the number text. The weight is 7 * 16 + 1.5 = 113.5 ounces.
    QTest::newRow("pounds padded with blanks")
        << QByteArray("   7 1.5") << QByteArray("Z") << QStringLiteral("7+1.5 lb/oz d1")
        << QStringLiteral("   1.5") << 113.5 * 0.0283495;
    // Zero pounds add nothing, so the field is accepted with K and the rest is read as 5.3 kg.
    QTest::newRow("zero pounds with kilograms")
        << QByteArray(" 0 05.3") << QByteArray("K") << QStringLiteral("5.3 kg d1") << QStringLiteral(" 05.3")
        << 5.3;
    // A field without digits is zero here, whereas ParseWeightText refuses a text without a
    // number.
    QTest::newRow("no number is zero") << QByteArray("       ") << QByteArray("G") << QStringLiteral("0 g d0")
                                       << QStringLiteral("      ") << 0.0;
    QTest::newRow("only the sign") << QByteArray(" ") << QByteArray("O") << QStringLiteral("0 oz d0")
                                   << QString() << 0.0;
    // Too many pounds stop at the largest 32-bit int, 2147483647, instead of wrapping to a
    // negative number.
    QTest::newRow("pounds saturate") << QByteArray(" 99999999999 0.0") << QByteArray("Z")
                                     << QStringLiteral("2147483647+0 lb/oz d1") << QStringLiteral(" 0.0")
                                     << 2147483647.0 * 16 * 0.0283495;
  }
  void limitField()
  {
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, unit);
    QFETCH(QString, weight);
    QFETCH(QString, number);
    QFETCH(double, kg);
    CWeightValue value;
    QVERIFY(ParseLimitField(value, field, unit));
    QCOMPARE(DescribeWeight(value), weight);
    QCOMPARE(value.m_strNumber, number);
    QCOMPARE(value.m_strUnit, QString::fromLatin1(unit));
    QCOMPARE(value.m_dKg, kg);
  }

  void badLimitField_data()
  {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("unit");
    QTest::newRow("no sign character") << QByteArray("x0012.5") << QByteArray("K");
    // A plus is refused: the sign place takes only a blank or a minus.
    QTest::newRow("plus is no sign character") << QByteArray("+0012.5") << QByteArray("K");
    QTest::newRow("empty field") << QByteArray() << QByteArray("K");
    QTest::newRow("empty unit") << QByteArray(" 0012.5") << QByteArray();
    QTest::newRow("unknown unit") << QByteArray(" 0012.5") << QByteArray("X");
    QTest::newRow("unit longer than a letter") << QByteArray(" 0012.5") << QByteArray("KG");
    // The letter O means ounces alone and so cannot go with 12 pounds; that takes Z.
    QTest::newRow("pounds with ounces unit") << QByteArray(" 12 05.3") << QByteArray("O");
    QTest::newRow("NUL sign") << QByteArray("\0"
                                            "0012.5",
                                            7)
                              << QByteArray("K");
    // Both rows exceed the parser's range: 400 digits are more than a double can hold, and 300
    // decimals are too many although the value is zero.
    QTest::newRow("too large for a double") << ' ' + QByteArray(400, '9') << QByteArray("K");
    QTest::newRow("too many decimals") << " 0." + QByteArray(300, '0') << QByteArray("K");
  }
  void badLimitField()
  {
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, unit);
    CWeightValue value;
    // The value holds 1 kg before the bad field is parsed, so the last check shows that a failure
    // empties it.
    ParseLimitField(value, " 0001.0", "K");
    QVERIFY(!ParseLimitField(value, field, unit));
    QCOMPARE(DescribeWeight(value), QStringLiteral("empty"));
  }
};

QTEST_GUILESS_MAIN(TestReplyDecoder)
#include "tst_replydecoder.moc"
