/*
 * Drives CSimIndicator through its setters and through the commands a host would send, and
 * compares the replies byte for byte. The time is an argument of the calls, given as an offset
 * from m_t0, so ramps, settling and expiring messages are tested without waiting. Status() fetches
 * a "?S" reply, and Lamps(), Display() and CheckByte() cut their part out of it. Each slot builds
 * its own indicator, but inside a slot the order of calls matters, because load, tare, limits,
 * unit and queued records carry over.
 */
#include "sim/SimIndicator.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

constexpr char STX = '\x02';

// Status byte A with the lamps as lit bits, and limit byte B.
int Lamps(const QByteArray& status)
{
  // Lit lamps are 0 bits in the string: F7 inverts to 0x08. The mask drops the upper bits that the
  // inversion sets in an int.
  return ~status.left(2).toInt(nullptr, 16) & 0xFF;
}

int CheckByte(const QByteArray& status)
{
  // Offset 16 lies behind two lamp digits, twelve display digits and two more digits.
  return status.mid(16, 2).toInt(nullptr, 16);
}

QByteArray Display(const QByteArray& status)
{
  return status.mid(2, 12);
}

} // namespace

class TestSimIndicator : public QObject
{
  Q_OBJECT

  const CSimIndicator::Clock::time_point m_t0 = CSimIndicator::Clock::now();

  QByteArray Status(CSimIndicator& indicator, std::chrono::milliseconds after = 0ms)
  {
    const QByteArray reply = indicator.Answer("?S", m_t0 + after).value_or(QByteArray());
    // QVERIFY returns without a value when it fails, which does not compile in a function that
    // returns a QByteArray. Inside the lambda it leaves only the lambda.
    [&] { QVERIFY(reply.endsWith("\r\n")); }();
    return reply.chopped(2);
  }

private slots:
  void unknownCommandsGetNoAnswer_data()
  {
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("unknown") << QByteArray("?X");
    QTest::newRow("lower case") << QByteArray("?s");
    // The command is compared as it stands, without trimming, so a single extra blank makes it
    // unknown.
    QTest::newRow("trailing blank") << QByteArray("?S ");
    // Keys are one digit from 0 to 7.
    QTest::newRow("key out of range") << QByteArray("VB8");
    QTest::newRow("key with more") << QByteArray("VB11");
    QTest::newRow("garbled set-limits") << QByteArray("!I000,12,15");
  }
  void unknownCommandsGetNoAnswer()
  {
    QFETCH(QByteArray, command);
    CSimIndicator indicator(5);
    // No value means silence on the line. That differs from an empty value, which "Y" gives when
    // nothing is queued.
    QVERIFY(!indicator.Answer(command, m_t0).has_value());
  }

  void identifiesItself()
  {
    CSimIndicator indicator(5);
    const QByteArray reply = indicator.Answer("?V", m_t0).value_or(QByteArray());
    QVERIFY(reply.startsWith(STX) && reply.endsWith("\r\n"));
    QVERIFY(reply.contains("RV-3100"));
  }

  void statusShowsGrossAndNet()
  {
    CSimIndicator indicator(5);
    indicator.SetLoad(12.5, m_t0);
    // F7 is the kg lamp, 0x08, inverted. 9F 24 49 03 after two blanks reads 12.50, with the point
    // merged into the 2.
    QCOMPARE(Status(indicator), QByteArray("F7FFFF9F244903000000"));
    indicator.SetTare(2.5);
    // The tare adds the net lamp, 0x80, so the first byte is 77, and the display turns to 12.5 -
    // 2.5 = 10.00.
    QCOMPARE(Status(indicator), QByteArray("77FFFF9F020303000000"));
    indicator.SetTare(14.0);
    // Net is 12.5 - 14.0 = -1.50. The minus shows on the display as FD and also lights its own
    // lamp, 0x10.
    QCOMPARE(Display(Status(indicator)), QByteArray("FFFFFD9E4903"));
    QCOMPARE(Lamps(Status(indicator)), 0x80 | 0x10 | 0x08);
  }

  void negativeLampFollowsTheNetWeight_data()
  {
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("loadKg");
    QTest::addColumn<bool>("lit");
    QTest::newRow("kg underload") << int(SimUnit::Kg) << 2 << -100.0 << true;
    // -100000 g needs seven positions and cannot be shown, yet the lamp must still be lit. It
    // follows the weight and not the display text.
    QTest::newRow("g underload, display overflows") << int(SimUnit::G) << 0 << -100.0 << true;
    QTest::newRow("g shown") << int(SimUnit::G) << 0 << -5.0 << true;
    QTest::newRow("one gram below zero") << int(SimUnit::G) << 0 << -0.001 << true;
    // -0.004 kg rounds to 0.00 at two decimals, so the lamp stays dark.
    QTest::newRow("rounds to zero") << int(SimUnit::Kg) << 2 << -0.004 << false;
    // -0.01 kg is about -0.35 oz, which is not zero at one decimal. Rounded as pounds, about
    // -0.02, it would be, so the ounces decide.
    QTest::newRow("lb/oz in ounces") << int(SimUnit::LbOz) << 1 << -0.01 << true;
    QTest::newRow("positive") << int(SimUnit::Kg) << 2 << 5.0 << false;
  }
  void negativeLampFollowsTheNetWeight()
  {
    QFETCH(int, unit);
    QFETCH(int, decimals);
    QFETCH(double, loadKg);
    QFETCH(bool, lit);
    CSimIndicator indicator(5);
    QVERIFY(indicator.SetUnit(static_cast<SimUnit>(unit), decimals));
    indicator.SetLoad(loadKg, m_t0);
    QCOMPARE((Lamps(Status(indicator)) & 0x10) != 0, lit);
  }

  void motionWhileTheLoadChanges()
  {
    CSimIndicator indicator(5);
    indicator.SetSettleTime(300);
    indicator.RampLoad(10.0, 1000, m_t0);
    // Halfway through the ramp from 0 to 10 kg the display reads 5.00.
    QCOMPARE(Display(Status(indicator, 500ms)), QByteArray("FFFFFF480303"));
    QVERIFY(Lamps(Status(indicator, 500ms)) & 0x20);
    // The ramp ends at 1000 ms and the settle time adds 300, so motion is still on at 1200 ms and
    // off at 1301.
    QVERIFY(Lamps(Status(indicator, 1200ms)) & 0x20);
    QVERIFY(!(Lamps(Status(indicator, 1301ms)) & 0x20));
    QCOMPARE(indicator.Load(m_t0 + 2s), 10.0);
  }

  void displayLimits_data()
  {
    QTest::addColumn<double>("capacityKg");
    QTest::addColumn<double>("loadKg");
    QTest::addColumn<QByteArray>("display");
    QTest::newRow("over capacity") << 3000.0 << 3000.01 << QByteArray("3B3B3B3B3B3B");
    // The capacity itself is still shown, as 3000.00; only a load above it is an overload.
    QTest::newRow("at capacity") << 3000.0 << 3000.0 << QByteArray("0D0303020303");
    QTest::newRow("below zero") << 3000.0 << -61.0 << QByteArray("C7C7C7C7C7C7");
    // 10000.00 is below this capacity but needs seven digits, so it is shown as an overload too.
    QTest::newRow("more digits than the display") << 20000.0 << 10000.0 << QByteArray("3B3B3B3B3B3B");
  }
  void displayLimits()
  {
    QFETCH(double, capacityKg);
    QFETCH(double, loadKg);
    QFETCH(QByteArray, display);
    CSimIndicator indicator(5);
    indicator.SetCapacity(capacityKg);
    indicator.SetLoad(loadKg, m_t0);
    QCOMPARE(Display(Status(indicator)), display);
  }

  void checkBarFollowsTheNetWeight_data()
  {
    QTest::addColumn<double>("underKg");
    QTest::addColumn<double>("overKg");
    QTest::addColumn<double>("netKg");
    QTest::addColumn<int>("check");
    // Both limits at zero switch checking off, and even the active bit, 0x10, is gone.
    QTest::newRow("checking off") << 0.0 << 0.0 << 5.0 << 0x00;
    // The bits beside 0x10 are 0x08 far under, 0x04 under, 0x20 accept, 0x02 over and 0x01 far
    // over.
    QTest::newRow("far under") << 10.0 << 12.0 << 8.99 << 0x18;
    QTest::newRow("under") << 10.0 << 12.0 << 9.5 << 0x14;
    // 9.996 is below the limit but rounds to 10.00. The comparison uses the weight as displayed,
    // so it is accepted.
    QTest::newRow("shown equal to under") << 10.0 << 12.0 << 9.996 << 0x30;
    QTest::newRow("accept") << 10.0 << 12.0 << 11.0 << 0x30;
    // The upper limit itself still counts as accepted.
    QTest::newRow("at over") << 10.0 << 12.0 << 12.0 << 0x30;
    QTest::newRow("over") << 10.0 << 12.0 << 12.5 << 0x12;
    QTest::newRow("far over") << 10.0 << 12.0 << 13.01 << 0x11;
  }
  void checkBarFollowsTheNetWeight()
  {
    QFETCH(double, underKg);
    QFETCH(double, overKg);
    QFETCH(double, netKg);
    QFETCH(int, check);
    CSimIndicator indicator(5);
    indicator.SetLimits(underKg, overKg);
    // Load and tare are both raised by 1 kg, so a check made on the gross would fail these rows.
    indicator.SetLoad(netKg + 1.0, m_t0);
    indicator.SetTare(1.0);
    QCOMPARE(CheckByte(Status(indicator)), check);
  }

  void keysAnswerWithTheirCode()
  {
    CSimIndicator indicator(5);
    for (char cKey = '0'; cKey <= '7'; ++cKey) {
      const QByteArray key = QByteArray("VB") + cKey;
      QCOMPARE(indicator.Answer(key, m_t0), std::optional<QByteArray>(STX + key + "\r\n"));
    }
  }

  void tareKeyTakesTheGross()
  {
    CSimIndicator indicator(5);
    indicator.SetLoad(12.5, m_t0);
    indicator.Answer("VB5", m_t0);
    QVERIFY(Lamps(Status(indicator)) & 0x80);
    QCOMPARE(Display(Status(indicator)), QByteArray("FFFFFF020303"));
    // The last number of the limits string is the tare, now the full gross of 12.50.
    QCOMPARE(indicator.LimitsString(), QByteArray("000, 000.00, 000.00, 012.50,K"));
    // In motion the key does nothing; on an empty platform it clears the tare.
    indicator.RampLoad(20.0, 100, m_t0);
    indicator.Answer("VB5", m_t0 + 50ms);
    QCOMPARE(indicator.LimitsString(), QByteArray("000, 000.00, 000.00, 012.50,K"));
    // SetLoad jumps to the new weight without motion, so the key works at the same instant. After
    // RampLoad it would have to wait for the weight to settle.
    indicator.SetLoad(0.0, m_t0 + 1s);
    indicator.Answer("VB5", m_t0 + 1s);
    QVERIFY(!(Lamps(Status(indicator, 1s)) & 0x80));
    QCOMPARE(indicator.LimitsString(), QByteArray("000, 000.00, 000.00, 000.00,K"));
  }

  void zeroKeyOnlyNearZero()
  {
    CSimIndicator indicator(5);
    indicator.SetLoad(0.5, m_t0);
    QVERIFY(!(Lamps(Status(indicator)) & 0x40));
    indicator.Answer("VB2", m_t0);
    QCOMPARE(Display(Status(indicator)), QByteArray("FFFFFF020303"));
    QVERIFY(Lamps(Status(indicator)) & 0x40);
    // Far from zero the key is refused with a message, and the weight comes back after it.
    indicator.SetLoad(100.5, m_t0);
    indicator.Answer("VB2", m_t0);
    // 61 73 73 are the bytes that begin "error 0" in the codec's messages. The message still
    // stands after 1 s and is gone after 2 s.
    QCOMPARE(Display(Status(indicator, 1s)), QByteArray("617373FF2549"));
    // The display reads 100.00 for a load of 100.50: the 0.50 zeroed before is kept, and the
    // refused key has not changed it.
    QCOMPARE(Display(Status(indicator, 2s)), QByteArray("FF9F03020303"));
  }

  void printKeyQueuesRecordsForY()
  {
    CSimIndicator indicator(5);
    // With nothing queued the answer is present but empty.
    QCOMPARE(indicator.Answer("Y", m_t0), std::optional<QByteArray>(QByteArray()));
    indicator.SetLoad(1.2, m_t0);
    indicator.SetTare(0.2);
    indicator.Answer("VB1", m_t0);
    indicator.SetLoad(2.2, m_t0);
    indicator.Answer("VB1", m_t0);
    // A record is three lines, gross, tare and net, here 1.20 - 0.20 = 1.00. Each one holds the
    // weights at the time of its key press, not those at the time of "Y".
    const QByteArray first = "\x02    1.20 kg G \r\n\x02    0.20 kg T \r\n\x02    1.00 kg N \r\n";
    const QByteArray second = "\x02    2.20 kg G \r\n\x02    0.20 kg T \r\n\x02    2.00 kg N \r\n";
    QCOMPARE(indicator.Answer("Y", m_t0), std::optional<QByteArray>(first + second));
    // The first "Y" took both records out of the queue.
    QCOMPARE(indicator.Answer("Y", m_t0), std::optional<QByteArray>(QByteArray()));
    // A moving weight is not printed by the key.
    indicator.RampLoad(5.0, 100, m_t0);
    indicator.Answer("VB1", m_t0 + 50ms);
    // The weight is at rest by now, and still nothing comes: the key press made in motion was
    // dropped, not put off.
    QCOMPARE(indicator.Answer("Y", m_t0 + 1s), std::optional<QByteArray>(QByteArray()));
  }

  void unitKeyStepsThroughTheUnits()
  {
    CSimIndicator indicator(5);
    indicator.SetLoad(0.45359237, m_t0);
    // The key steps from kg to g, lb, oz, lb/oz and back to kg. The lb/oz step lights both lamps,
    // 0x02 | 0x01.
    const QList<int> lamps = {0x04, 0x02, 0x01, 0x03, 0x08};
    // The same pound reads 454, 1.00, 16.0 and 100.0, the last being 1 lb 00.0 oz. The step back
    // to kg has no entry, hence the size check in the loop.
    const QList<QByteArray> displays = {"FFFFFF994999", "FFFFFF9E0303", "FFFFFF9F4003", "FFFF9F030203"};
    for (int i = 0; i < lamps.size(); ++i) {
      indicator.Answer("VB6", m_t0);
      QCOMPARE(Lamps(Status(indicator)) & 0x0F, lamps.at(i));
      if (i < displays.size())
        QCOMPARE(Display(Status(indicator)), displays.at(i));
    }
    QCOMPARE(indicator.Unit(), SimUnit::Kg);
  }

  void limitKeysUseTheNetWeight()
  {
    CSimIndicator indicator(5);
    indicator.SetLoad(10.0, m_t0);
    indicator.Answer("VB0", m_t0);
    // Key 0 sets both limits around the weight, here 0.20 kg to either side of 10.00.
    QCOMPARE(indicator.LimitsString(), QByteArray("000, 009.80, 010.20, 000.00,K"));
    indicator.SetLoad(11.0, m_t0);
    indicator.Answer("VB3", m_t0);
    indicator.SetLoad(9.0, m_t0);
    indicator.Answer("VB7", m_t0);
    // Key 3 took the upper limit from 11.00 and key 7 the lower one from 9.00, each leaving the
    // other alone.
    QCOMPARE(indicator.LimitsString(), QByteArray("000, 009.00, 011.00, 000.00,K"));
    indicator.SetLoad(0.0, m_t0);
    indicator.Answer("VB0", m_t0);
    // At zero weight key 0 switches checking off, although limits were set before.
    QCOMPARE(CheckByte(Status(indicator)), 0);
  }

  void idKeyShowsTheAddress()
  {
    CSimIndicator indicator(5);
    indicator.Answer("VB4", m_t0);
    // The bytes read I, D, two blanks and 05, the address with two digits. By 3 s the weight is
    // back.
    QCOMPARE(Display(Status(indicator, 1s)), QByteArray("F385FFFF0349"));
    QCOMPARE(Display(Status(indicator, 3s)), QByteArray("FFFFFF020303"));
  }

  void setLimitsCommandIsApplied()
  {
    CSimIndicator indicator(5);
    indicator.SetLoad(16.0, m_t0);
    // The expected text is split after \x02 because a hex escape takes in every hex digit that
    // follows, and the zeros would become part of it. The reply gives the limits as applied, with
    // the indicator's own two decimals.
    QCOMPARE(indicator.Answer("!I000,00012.5,00015.0,00002.0,K", m_t0),
             std::optional<QByteArray>("\x02"
                                       "000, 012.50, 015.00, 002.00,K\r\n"));
    QCOMPARE(Lamps(Status(indicator)) & 0x80, 0x80);
    // Net is 16.0 - 2.0 = 14.0, between 12.5 and 15.0, so the command's tare already counts in the
    // check.
    QCOMPARE(CheckByte(Status(indicator)), 0x30);
    // Ounce commands come with empty fields: accepted, nothing changes.
    QVERIFY(indicator.Answer("!I000,,,,O", m_t0).has_value());
    QCOMPARE(indicator.LimitsString(), QByteArray("000, 012.50, 015.00, 002.00,K"));
    // Limits in another unit are converted to the indicator's own.
    indicator.Answer("!I000,020 00.0,030 00.0,000 00.0,Z", m_t0);
    // 20 lb is 9.0718 kg and 30 lb is 13.6078 kg. The unit stays kg, and the zero tare field
    // clears the tare, unlike an empty one.
    QCOMPARE(indicator.LimitsString(), QByteArray("000, 009.07, 013.61, 000.00,K"));
  }

  void limitsStringForms_data()
  {
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("longForm");
    QTest::addColumn<QByteArray>("limits");
    QTest::newRow("kg short") << int(SimUnit::Kg) << 1 << false
                              << QByteArray("000, 0012.5, 0015.0, 0000.0,K");
    QTest::newRow("kg long") << int(SimUnit::Kg) << 1 << true
                             << QByteArray("000, 00012.5, 00015.0, 00000.0,K");
    // Grams keep a ".0" in this string even when the display has no decimals.
    QTest::newRow("gram") << int(SimUnit::G) << 0 << false << QByteArray("000, 12500.0, 15000.0, 00000.0,G");
    QTest::newRow("lb/oz") << int(SimUnit::LbOz) << 1 << false
                           << QByteArray("000, 27 08.9, 33 01.1, 00 00.0,Z");
  }
  void limitsStringForms()
  {
    QFETCH(int, unit);
    QFETCH(int, decimals);
    QFETCH(bool, longForm);
    QFETCH(QByteArray, limits);
    CSimIndicator indicator(5);
    QVERIFY(indicator.SetUnit(static_cast<SimUnit>(unit), decimals));
    indicator.SetLongLimits(longForm);
    indicator.SetLimits(12.5, 15.0);
    QCOMPARE(indicator.LimitsString(), limits);
  }

  void forcedDisplayWins()
  {
    CSimIndicator indicator(5);
    indicator.SetLoad(12.5, m_t0);
    indicator.ForceDisplay("617373ffff03");
    // Digits given in lower case come back in upper case. An empty pattern ends the forcing and
    // the weight shows again.
    QCOMPARE(Display(Status(indicator)), QByteArray("617373FFFF03"));
    indicator.ForceDisplay({});
    QCOMPARE(Display(Status(indicator)), QByteArray("FFFF9F244903"));
  }
};

QTEST_GUILESS_MAIN(TestSimIndicator)
#include "tst_simindicator.moc"
