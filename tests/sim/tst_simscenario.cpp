#include "sim/SimScenario.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// Gross, tare and net of the first record in a "Y" reply, in the printed unit.
struct SRecord
{
  double dGross = 0.0;
  double dTare = 0.0;
  double dNet = 0.0;
};

// The number of a printout line "STX sign number unit tag blank CR LF".
double LineValue(const QByteArray& line)
{
  const QList<QByteArray> words = line.mid(2).simplified().split(' ');
  const double dValue = words.value(0).toDouble();
  return line.at(1) == '-' ? -dValue : dValue;
}

bool ReadRecord(const QByteArray& reply, SRecord& record)
{
  const QList<QByteArray> lines = reply.split('\n');
  if (lines.size() < 3 || !lines.at(0).endsWith("G \r") || !lines.at(1).endsWith("T \r") ||
      !lines.at(2).endsWith("N \r"))
    return false;
  record = {LineValue(lines.at(0)), LineValue(lines.at(1)), LineValue(lines.at(2))};
  return true;
}

int Lamps(const QByteArray& status)
{
  return ~status.left(2).toInt(nullptr, 16) & 0xFF;
}

constexpr int LAMP_NET = 0x80;
constexpr int LAMP_ZERO = 0x40;

} // namespace

class TestSimScenario : public QObject
{
  Q_OBJECT

private slots:
  // The cycle is driven on a clock of its own, in steps a poll would make, so it runs in no time.
  void cycleWithOrWithoutContainer_data()
  {
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("container");
    QTest::newRow("odd address fills a container") << 3 << true;
    QTest::newRow("other odd address") << 21 << true;
    QTest::newRow("even address fills the platform") << 8 << false;
  }
  void cycleWithOrWithoutContainer()
  {
    QFETCH(int, address);
    QFETCH(bool, container);
    CSimIndicator indicator(address);
    indicator.SetCapacity(600.0);
    std::mt19937 random(7);
    const CSimIndicator::Clock::time_point t0 = CSimIndicator::Clock::now();
    CSimScenario scenario(address, 1.0, random, indicator, t0);

    bool bNetWhileFilling = false;
    bool bRecord = false;
    bool bClearedAfterRecord = false;
    SRecord record;
    for (auto t = t0; t < t0 + 120s && !bClearedAfterRecord; t += 50ms) {
      scenario.Step(indicator, random, t);
      const int nLamps = Lamps(indicator.StatusString(t));
      if (!bRecord) {
        bNetWhileFilling = bNetWhileFilling || (nLamps & LAMP_NET) != 0;
        bRecord = ReadRecord(indicator.Answer("Y", t).value_or(QByteArray()), record);
      } else {
        // Back on the empty platform the indicator weighs in gross again, at zero.
        bClearedAfterRecord = (nLamps & LAMP_ZERO) && !(nLamps & LAMP_NET);
      }
    }
    QVERIFY(bRecord);
    QVERIFY(bClearedAfterRecord);
    QCOMPARE(bNetWhileFilling, container);
    QCOMPARE(record.dTare > 0.0, container);
    QVERIFY(record.dNet > 0.0);
    QVERIFY(qAbs(record.dGross - record.dTare - record.dNet) <= 0.016);
    QCOMPARE(indicator.LimitsString().mid(20, 7), QByteArray(" 000.00"));
  }
};

QTEST_GUILESS_MAIN(TestSimScenario)
#include "tst_simscenario.moc"
