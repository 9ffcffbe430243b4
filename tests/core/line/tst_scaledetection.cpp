/*
 * Runs the scan for indicators against simulated devices on a pseudo-terminal, a hand-written
 * responder and a scripted transport, then checks what it did to the scale table. A scan asks
 * addresses 1 to 99 in turn with ?V, reports progress through a callback and returns the number
 * found or DETECT_PORT_FAILED. The tests fill the table with records beforehand, since the main
 * rule is which of them a scan may change: a silent address is freed, while one that answers with
 * something else, or was never reached, stays as it was.
 */
#include "core/doc/ScaleTable.h"
#include "core/line/IndicatorLine.h"
#include "core/line/ScaleDetection.h"
#include "sim/SimBus.h"
#include "tests/core/line/PtyPeer.h"
#include "tests/core/line/ScriptedTransport.h"

#include <QTest>
#include <mutex>

class TestScaleDetection : public QObject
{
  Q_OBJECT

private slots:
  void findsSimulatedIndicators();
  void cancelKeepsWhatWasFound();
  void answersWithoutTheModelNameChangeNothing();
  void portThatCannotBeOpened_data();
  void portThatCannotBeOpened();
  void deviceThatNeverFallsSilentIsCutOff();

private:
  // Placed outside the slots so that Qt Test does not run it as a test.
  static CScaleDetection Detection(const QString& strPort)
  {
    return CScaleDetection(strPort, 9600, 0, 100, 20);
  }
};

void TestScaleDetection::findsSimulatedIndicators()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  for (int nAddress : {5, 12, 20})
    QVERIFY(bus.AddIndicator(nAddress));
  CScaleTable table;
  // Address 7 is configured but has no device, and address 20 has a name but no flags. They show
  // what happens to old records on silence and on a find.
  table.GetScale(7)->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
  table.GetScale(7)->m_strName = QStringLiteral("Gone");
  table.GetScale(20)->m_strName = QStringLiteral("Mine");

  QList<int> positions;
  QStringList texts;
  CScaleDetection detection = Detection(bus.SlavePath());
  // The callback stores its arguments in local lists by reference, so these must live until Run
  // has returned.
  detection.SetProgress([&](int nPosition, const QString& strText) {
    positions << nPosition;
    texts << strText;
  });
  QCOMPARE(detection.Run(table), 3);

  const quint32 nFound = SCALE_CONFIGURED | SCALE_DETECTED | SCALE_SHOW_DISPLAY;
  QCOMPARE(table.GetScale(5)->m_nFlags, nFound);
  QCOMPARE(table.GetScale(5)->m_strName, QStringLiteral("Scale 1"));
  QCOMPARE(table.GetScale(12)->m_nFlags, nFound);
  // The numbers in new names follow the order of finding, not the address: 12 is the second device
  // found.
  QCOMPARE(table.GetScale(12)->m_strName, QStringLiteral("Scale 2"));
  QCOMPARE(table.GetScale(20)->m_nFlags, nFound);
  // A name that is already there is not replaced by a generated one.
  QCOMPARE(table.GetScale(20)->m_strName, QStringLiteral("Mine"));
  // A configured address that stays silent is free afterwards and keeps its name.
  QCOMPARE(table.GetScale(7)->m_nFlags, 0u);
  QCOMPARE(table.GetScale(7)->m_strName, QStringLiteral("Gone"));

  QCOMPARE(positions.first(), 0);
  // The last position is 98, not 100: with 98 addresses done before the last one, 98 * 100 / 99 is
  // 98 in whole numbers.
  QCOMPARE(positions.last(), 98);
  QVERIFY(std::is_sorted(positions.begin(), positions.end()));
  QCOMPARE(texts.first(), QStringLiteral("Devices detected: 0"));
  QCOMPARE(texts.last(), QStringLiteral("Devices detected: 3"));
  QVERIFY(texts.contains(QStringLiteral("Devices detected: 2")));

  const std::vector<CSimRequest> requests = bus.Requests();
  // With 99 requests, the first for address 01 and the last for 99, silent addresses are not asked
  // again.
  QCOMPARE(requests.size(), size_t(99));
  QCOMPARE(requests.front().m_raw, QByteArray("\x01"
                                              "01?V\r\n"));
  QCOMPARE(requests.back().m_raw, QByteArray("\x01"
                                             "99?V\r\n"));
}

void TestScaleDetection::cancelKeepsWhatWasFound()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  for (int nAddress : {5, 12, 20})
    QVERIFY(bus.AddIndicator(nAddress));
  CScaleTable table;
  table.GetScale(30)->m_nFlags = SCALE_CONFIGURED;
  CScaleDetection detection = Detection(bus.SlavePath());
  // Cancelled while address 13 is asked, as a user would from another thread.
  detection.SetProgress([&](int nPosition, const QString&) {
    // Twelve addresses are done when 13 is asked, and 12 * 100 / 99 gives 12. The neighbouring
    // steps give 11 and 13, so the condition picks out a single address.
    if (nPosition == 12 * 100 / DETECT_LAST_ADDRESS)
      detection.Cancel();
  });
  // A cancelled scan still returns its count, here the devices at 5 and 12, so the caller needs
  // IsCancelled to tell it from a complete one.
  QCOMPARE(detection.Run(table), 2);
  QVERIFY(detection.IsCancelled());
  QCOMPARE(table.GetScale(5)->m_strName, QStringLiteral("Scale 1"));
  QCOMPARE(table.GetScale(12)->m_strName, QStringLiteral("Scale 2"));
  QCOMPARE(table.GetScale(20)->m_nFlags, 0u);
  // Addresses the scan never reached keep their records.
  QCOMPARE(table.GetScale(30)->m_nFlags, SCALE_CONFIGURED);
  // The address being asked is finished but 14 is never sent, which is why the device at 20 stays
  // unknown.
  QCOMPARE(bus.Requests().back().m_raw, QByteArray("\x01"
                                                   "13?V\r\n"));
}

void TestScaleDetection::answersWithoutTheModelNameChangeNothing()
{
  CPtyPeer peer;
  std::mutex mutex;
  QList<QByteArray> lines;
  peer.StartResponder([&](const QByteArray& line) -> QByteArray {
    {
      // The responder may be called on another thread than the test, so the list is guarded while
      // lines are added.
      std::lock_guard lock(mutex);
      lines << line;
    }
    if (line.startsWith("\x01"
                        "03"))
      return "\x02"
             "RV-3100 V1.20\r\n";
    if (line.startsWith("\x01"
                        "04"))
      return "\x02"
             "XK-200 V3.1\r\n";
    if (line.startsWith("\x01"
                        "08"))
      return "\x02"
             "rv-3100\r\n";
    // An empty answer stands for silence, which is what the remaining addresses give.
    return {};
  });
  CScaleTable table;
  table.GetScale(4)->m_nFlags = SCALE_CONFIGURED;
  table.GetScale(4)->m_strName = QStringLiteral("Other");

  CScaleDetection detection = Detection(peer.SlavePath());
  QCOMPARE(detection.Run(table), 1);
  QCOMPARE(table.GetScale(3)->m_nFlags, SCALE_CONFIGURED | SCALE_DETECTED | SCALE_SHOW_DISPLAY);
  QCOMPARE(table.GetScale(3)->m_strName, QStringLiteral("Scale 1"));
  // Address 4 did answer, though with another model name, so its record stays. A silent one would
  // have lost its flags.
  QCOMPARE(table.GetScale(4)->m_nFlags, SCALE_CONFIGURED);
  QCOMPARE(table.GetScale(4)->m_strName, QStringLiteral("Other"));
  // The model name is matched with its letter case.
  QCOMPARE(table.GetScale(8)->m_nFlags, 0u);
  QVERIFY(table.GetScale(8)->m_strName.isEmpty());
  // The size below is read without the mutex, so the responder has to be ended first.
  peer.Close();
  QCOMPARE(lines.size(), 99);
}

void TestScaleDetection::portThatCannotBeOpened_data()
{
  QTest::addColumn<bool>("held");
  QTest::newRow("missing") << false;
  QTest::newRow("held by another program") << true;
}

// A scan that cannot open its port must return before it touches the table. Otherwise address 7
// would look silent and lose its flags, and a busy port would wipe out the configured scales.
void TestScaleDetection::portThatCannotBeOpened()
{
  QFETCH(bool, held);
  CPtyPeer peer;
  CIndicatorLine holder;
  QString strPort = QStringLiteral("/dev/wevo-no-such-port");
  if (held) {
    strPort = peer.SlavePath();
    QVERIFY(holder.SetPortName(strPort));
    QVERIFY(holder.OpenPort());
  }
  CScaleTable table;
  table.GetScale(7)->m_nFlags = SCALE_CONFIGURED;
  int nReports = 0;
  CScaleDetection detection = Detection(strPort);
  detection.SetProgress([&](int, const QString&) { ++nReports; });
  QCOMPARE(detection.Run(table), DETECT_PORT_FAILED);
  // No progress is reported either, so a caller learns of the failure from the return value alone.
  QCOMPARE(nReports, 0);
  QCOMPARE(table.GetScale(7)->m_nFlags, SCALE_CONFIGURED);
}

void TestScaleDetection::deviceThatNeverFallsSilentIsCutOff()
{
  auto pTransport = std::make_unique<CScriptedTransport>();
  pTransport->m_bEndless = true;
  QByteArray written;
  // The transport keeps a pointer to this local array. It has to be set before the transport is
  // moved away, and the array must outlive the detection that then owns the transport; declaring
  // it earlier ensures that.
  pTransport->m_pWriteLog = &written;
  CScaleTable table;
  table.GetScale(1)->m_nFlags = SCALE_CONFIGURED;
  CScaleDetection detection(QStringLiteral("COM1"), 9600, 0, 0, 1);
  detection.SetTransport(std::move(pTransport));
  // Without a limit, collecting an answer would wait for a pause that an endless sender never
  // makes.
  detection.SetCollectLimit(5);
  QCOMPARE(detection.Run(table), 0);
  // Endless bytes are not silence, so the configured record is kept even though no device was
  // recognised.
  QCOMPARE(table.GetScale(1)->m_nFlags, SCALE_CONFIGURED);
  // The cut-off ends one address, not the scan: the remaining ones are still asked, 99 requests in
  // total.
  QCOMPARE(written.count("?V\r\n"), 99);
}

QTEST_GUILESS_MAIN(TestScaleDetection)
#include "tst_scaledetection.moc"
