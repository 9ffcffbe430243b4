/*
 * Checks the parser for a single printed weight and the decoder that gathers tagged printout lines
 * into records of gross, tare and net. The helpers build lines framed as the device sends them and
 * turn the decoded records into text, so a whole reply can be compared as a list of strings. Bad
 * input matters as much as good: a weight that fails to parse must end up empty, and a damaged
 * line must not spoil its neighbours. Each test takes its rows from the _data slot of the same
 * name.
 */
#include "core/line/ReplyDecoder.h"
#include "tests/core/line/WeightDescription.h"

#include <QTest>

namespace {

// One printout line as the indicator prints it: STX, four blanks, the text, one blank, CR LF.
QByteArray Line(const char* pszText)
{
  return "\x02    " + QByteArray(pszText) + " \r\n";
}

// One complete weighing in the order gross, tare, net. The last letter of each text, G, T or N, is
// the tag that says which weight it is.
QByteArray Block(const char* pszGross, const char* pszTare, const char* pszNet)
{
  return Line(pszGross) + Line(pszTare) + Line(pszNet);
}

// One text per record, so a failed comparison shows the differing weights in readable form.
QStringList Describe(const QList<CPrintoutRecord>& records)
{
  QStringList list;
  for (const CPrintoutRecord& record : records)
    list << DescribeWeight(record.m_gross) + " / " + DescribeWeight(record.m_tare) + " / " +
                DescribeWeight(record.m_net);
  return list;
}

} // namespace

class TestPrintout : public QObject
{
  Q_OBJECT

private slots:
  void weightText_data()
  {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("kg");
    // The first character is the sign place and is not part of the number text, so four leading
    // blanks leave three in it. The d2 in the description is the count of decimals.
    QTest::newRow("kilograms") << QByteArray("    12.34 kg") << QStringLiteral("12.34 kg d2")
                               << QStringLiteral("   12.34") << QStringLiteral("kg") << 12.34;
    // The number text has no sign, the unit text keeps its capitals, and the value in kilograms
    // carries the sign: -0.5 * 0.45359237 = -0.226796185.
    QTest::newRow("negative pounds, upper case")
        << QByteArray("-0.5 LB") << QStringLiteral("-0.5 lb d1") << QStringLiteral("0.5")
        << QStringLiteral("LB") << -0.5 * 0.45359237;
    QTest::newRow("grams") << QByteArray(" 1500 g") << QStringLiteral("1500 g d0") << QStringLiteral("1500")
                           << QStringLiteral("g") << 1.5;
    // Here a blank fills the sign place, so the minus is read with the number and stays in its
    // text, unlike in the row with negative pounds.
    QTest::newRow("sign after the blanks") << QByteArray("   -2.5 kg") << QStringLiteral("-2.5 kg d1")
                                           << QStringLiteral("  -2.5") << QStringLiteral("kg") << -2.5;
    QTest::newRow("point without a leading digit") << QByteArray("  .5 kg") << QStringLiteral("0.5 kg d1")
                                                   << QStringLiteral(" .5") << QStringLiteral("kg") << 0.5;
    // Decimals are counted as printed: 3.000 has the value 3 but still three decimals.
    QTest::newRow("ounces, mixed case") << QByteArray("  3.000 Oz") << QStringLiteral("3 oz d3")
                                        << QStringLiteral(" 3.000") << QStringLiteral("Oz") << 3 * 0.0283495;
  }
  void weightText()
  {
    QFETCH(QByteArray, text);
    QFETCH(QString, weight);
    QFETCH(QString, number);
    QFETCH(QString, unit);
    QFETCH(double, kg);
    CWeightValue value;
    QVERIFY(ParseWeightText(value, text));
    QCOMPARE(DescribeWeight(value), weight);
    QCOMPARE(value.m_strNumber, number);
    QCOMPARE(value.m_strUnit, unit);
    // QCOMPARE compares doubles with a relative tolerance, so rounding in the conversion to
    // kilograms does not fail the test.
    QCOMPARE(value.m_dKg, kg);
  }

  void badWeightText_data()
  {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no blank") << QByteArray("12.34kg");
    // The first character must be a sign or a blank; here the digit 1 stands in that place.
    QTest::newRow("no sign character") << QByteArray("12.34 kg");
    QTest::newRow("no unit") << QByteArray(" 12.34 ");
    QTest::newRow("no number") << QByteArray(" kg");
    QTest::newRow("only the sign") << QByteArray("  kg");
    QTest::newRow("no digits") << QByteArray(" -. kg");
    QTest::newRow("unknown unit") << QByteArray("    12.34 lbs");
    QTest::newRow("limit letter is no printed unit") << QByteArray("    12.34 K");
    // The explicit length keeps the bytes after the NUL, which would otherwise end the text at the
    // k.
    QTest::newRow("NUL in the unit") << QByteArray("    12.34 k\0g", 13);
    // The literal is split because \0 followed by 12 would be read as one octal escape.
    QTest::newRow("NUL as sign") << QByteArray("\0"
                                               "12.34 kg",
                                               9);
    // 400 nines exceed the largest double, about 1.8e308.
    QTest::newRow("too large for a double") << ' ' + QByteArray(400, '9') + " kg";
    // The value is plain zero, so it is the number of decimals that gets this text refused.
    QTest::newRow("too many decimals") << " 0." + QByteArray(300, '0') + " kg";
    QTest::newRow("letter after the point") << QByteArray("     0.b0 kg");
    QTest::newRow("letter after the digits") << QByteArray("    214.1t kg");
    QTest::newRow("control byte in the number") << QByteArray("    0.\x0F0 kg");
    QTest::newRow("control byte for the number") << QByteArray("    \x0F kg");
    QTest::newRow("two points") << QByteArray("    1.2.3 kg");
    QTest::newRow("two signs") << QByteArray("    --1.5 kg");
    QTest::newRow("sign after the digits") << QByteArray("    1.5- kg");
    QTest::newRow("blank inside the number") << QByteArray("    12 .5 kg");
    QTest::newRow("tab before the number") << QByteArray("\t12.5 kg");
  }
  void badWeightText()
  {
    QFETCH(QByteArray, text);
    CWeightValue value;
    // The value is filled first, so the check below proves that a failed parse clears it.
    ParseWeightText(value, " 1.0 kg");
    QVERIFY(!ParseWeightText(value, text));
    QCOMPARE(DescribeWeight(value), QStringLiteral("empty"));
  }

  void records_data()
  {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("records");
    // DescribeWeight drops trailing zeros but keeps the decimal count, so 1.20 kg reads as 1.2 kg
    // d2.
    const QString strFirst = QStringLiteral("1.2 kg d2 / 0.2 kg d2 / 1 kg d2");
    const QByteArray first = Block("1.20 kg G", "0.20 kg T", "1.00 kg N");
    const QByteArray second = Block("2.40 kg G", "0.40 kg T", "2.00 kg N");
    QTest::newRow("one weighing") << first << QStringList{strFirst};
    QTest::newRow("two weighings") << first + second
                                   << QStringList{strFirst,
                                                  QStringLiteral("2.4 kg d2 / 0.4 kg d2 / 2 kg d2")};
    QTest::newRow("empty") << QByteArray() << QStringList();
    // Only a gross weight makes a record; tare and net on their own yield none.
    QTest::newRow("only a net line") << Line("1.00 kg N") << QStringList();
    QTest::newRow("tare and net without gross") << Line("0.20 kg T") + Line("1.00 kg N") << QStringList();
    QTest::newRow("gross alone") << Line("1.20 kg G")
                                 << QStringList{QStringLiteral("1.2 kg d2 / empty / empty")};
    // The tag decides what a line is, not its position: a tare and net that come before the gross
    // still join it.
    QTest::newRow("tare and net before gross")
        << Line("0.20 kg T") + Line("1.00 kg N") + Line("1.20 kg G") << QStringList{strFirst};
    // The second gross must not take over the tare and net of the first weighing. They read as
    // invalid here, not as empty as they do after a lone gross.
    QTest::newRow("later gross reuses nothing valid")
        << first + Line("2.40 kg G")
        << QStringList{strFirst, QStringLiteral("2.4 kg d2 / invalid / invalid")};
    // CR alone ends a line; the LF is optional.
    QTest::newRow("CR without LF") << QByteArray(
                                          "\x02    1.20 kg G \r\x02    0.20 kg T \r\x02    1.00 kg N \r")
                                   << QStringList{strFirst};
    // Text counts only between STX and CR, so the 9.99 kg after the block is ignored although it
    // looks like a gross line.
    QTest::newRow("text outside lines")
        << "junk\r" + first + "\r\nmore 9.99 kg G \r" << QStringList{strFirst};
    QTest::newRow("unknown tag") << Line("1.20 kg X") << QStringList();
    // The net line never gets its CR, so its weight is not taken.
    QTest::newRow("unterminated net line") << Line("1.20 kg G") + Line("0.20 kg T") + "\x02    1.00 kg N "
                                           << QStringList{QStringLiteral("1.2 kg d2 / 0.2 kg d2 / empty")};
    // The 0.40 kg tare belongs to the unreadable gross and must not replace the 0.20 kg of the
    // finished weighing.
    QTest::newRow("bad gross line ends the weighing before it")
        << first + Line("x kg G") + Line("0.40 kg T") << QStringList{strFirst};
    QTest::newRow("garbled tare is left out of the weighing")
        << Block("1.20 kg G", "0.\x0F0 kg T", "1.00 kg N")
        << QStringList{QStringLiteral("1.2 kg d2 / empty / 1 kg d2")};
    // Tare and net are readable here, but without a valid gross they have no record to go into.
    QTest::newRow("garbled gross makes no record")
        << Block("0.b0 kg G", "0.20 kg T", "1.00 kg N") << QStringList();
    QTest::newRow("negative net in pounds")
        << Block("0.50 lb G", "1.00 lb T", "-0.50 lb N")
        << QStringList{QStringLiteral("0.5 lb d2 / 1 lb d2 / -0.5 lb d2")};
    QTest::newRow("tagged lines too short for a weight")
        << QByteArray("\x02G \r\x02T\r\x02 N\r\x02\r\r") << QStringList();
    // The length of 25 carries the NUL bytes through. The first tagged line holds no weight and is
    // dropped, and the good line after it is still found.
    QTest::newRow("NUL bytes and stray control bytes")
        << QByteArray("\0\x02\0 G \r\x03\x02    1.20 kg G \r\0", 25)
        << QStringList{QStringLiteral("1.2 kg d2 / empty / empty")};
  }
  void records()
  {
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, records);
    QCOMPARE(Describe(DecodePrintout(reply)), records);
  }
};

QTEST_GUILESS_MAIN(TestPrintout)
#include "tst_printout.moc"
