// The serial output kind with a network port name: records reach the device behind ser2net.
#include "core/output/SerialOutput.h"
#include "sim/SimBus.h"
#include "tests/support/RefusingLoopbackPort.h"
#include "tests/support/Ser2netServer.h"
#include "tests/support/TtySettings.h"

#include <QTest>

namespace {

constexpr int WAIT_MS = 15000;

} // namespace

class TestNetworkSerialOutput : public QObject
{
  Q_OBJECT

private slots:
  void recordsReachTheDevice_data();
  void recordsReachTheDevice();
  void unreachableServerFailsOpen();
};

void TestNetworkSerialOutput::recordsReachTheDevice_data()
{
  QTest::addColumn<bool>("rfc2217");
  QTest::newRow("raw TCP") << false;
  QTest::newRow("RFC 2217") << true;
}

void TestNetworkSerialOutput::recordsReachTheDevice()
{
  QFETCH(bool, rfc2217);
  // The simulated bus stands in for whatever device reads the records; it logs every line.
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  CSer2netServer server;
  QVERIFY2(server.Start(bus.SlavePath()), qPrintable(server.Log()));
  CSerialOutput output;
  output.m_strPort = rfc2217 ? server.RfcUrl() : server.RawUrl();
  output.m_nBaudRate = 4800;
  output.m_nStopBits = 2;
  QCOMPARE(output.Open(), 0);
  const QByteArray record("12.50;kg;\xFF;Hopper\r\n");
  QCOMPARE(output.Write(record.constData(), quint32(record.size())), 0);
  const std::optional<CSimRequest> received = bus.WaitForRequest(0, WAIT_MS);
  QVERIFY(received);
  QCOMPARE(received->m_raw, record);
  if (rfc2217) {
    // The output's own speed and stop bits were set on the device.
    const std::optional<termios2> tio = TtySettings(bus.SlavePath());
    QVERIFY(tio);
    QCOMPARE(tio->c_ospeed, 4800u);
    QVERIFY(tio->c_cflag & CSTOPB);
  }
  QCOMPARE(output.Close(), 0);
}

void TestNetworkSerialOutput::unreachableServerFailsOpen()
{
  const CRefusingLoopbackPort refusing;
  QVERIFY(refusing.Port() != 0);
  CSerialOutput output;
  output.m_strPort = QStringLiteral("socket://127.0.0.1:%1").arg(refusing.Port());
  QCOMPARE(output.Open(), -1);
  QVERIFY(!output.IsOpen());
  QCOMPARE(output.Write("x", 1), -1);
}

QTEST_GUILESS_MAIN(TestNetworkSerialOutput)
#include "tst_networkserialoutput.moc"
