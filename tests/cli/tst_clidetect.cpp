#include "CliProcess.h"
#include "SimBus.h"

#include <QTest>

// `detect`: the scan over 01..99 against simulated indicators on a pseudo-terminal.
class tst_CliDetect : public QObject
{
  Q_OBJECT

private slots:
  void listsAnsweringIndicators_data();
  void listsAnsweringIndicators();
  void portCannotBeOpened();
};

void tst_CliDetect::listsAnsweringIndicators_data()
{
  QTest::addColumn<QList<int>>("answering");
  QTest::addColumn<QList<int>>("silent");
  QTest::addColumn<QByteArray>("expected");

  QTest::newRow("none") << QList<int>{} << QList<int>{} << QByteArray("Devices detected: 0\n");
  QTest::newRow("two, in address order")
      << QList<int>{12, 5} << QList<int>{} << QByteArray("05\n12\nDevices detected: 2\n");
  QTest::newRow("first and last address, one silent")
      << QList<int>{99, 1} << QList<int>{40} << QByteArray("01\n99\nDevices detected: 2\n");
}

void tst_CliDetect::listsAnsweringIndicators()
{
  QFETCH(QList<int>, answering);
  QFETCH(QList<int>, silent);
  QFETCH(QByteArray, expected);

  CSimBus bus;
  QVERIFY(bus.OpenPty());
  for (int nAddress : answering)
    QVERIFY(bus.AddIndicator(nAddress));
  CSimFaults faults;
  faults.m_bSilent = true;
  for (int nAddress : silent) {
    QVERIFY(bus.AddIndicator(nAddress));
    QVERIFY(bus.SetFaults(nAddress, faults));
  }

  // Short waits keep the 99 questions quick; the simulator answers within 2 ms.
  const CCliResult result =
      RunCli({"detect", "--port", bus.SlavePath(), "--reply-timeout", "15", "--eol-delay", "10"});
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 0);
  QVERIFY(result.err.isEmpty());
  QCOMPARE(result.out, expected);

  // Every address was asked once, in order, with the identity command.
  const std::vector<CSimRequest> requests = bus.Requests();
  QCOMPARE(requests.size(), size_t(99));
  for (int nAddress = 1; nAddress <= 99; ++nAddress) {
    QCOMPARE(requests[size_t(nAddress - 1)].m_nAddress, nAddress);
    QCOMPARE(requests[size_t(nAddress - 1)].m_command, QByteArray("?V"));
  }
}

void tst_CliDetect::portCannotBeOpened()
{
  const CCliResult result = RunCli({"detect", "--port", "/dev/wevo-no-such-port"});
  QCOMPARE(result.nExit, 1);
  QVERIFY(result.out.isEmpty());
  QCOMPARE(result.err, QByteArray("Error initalizing serial port!\n"));
}

QTEST_GUILESS_MAIN(tst_CliDetect)
#include "tst_clidetect.moc"
