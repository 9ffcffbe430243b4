// The line against a real serial device server: Debian's ser2net in front of simulated
// indicators on a pty, over raw TCP and over Telnet with RFC 2217.
#include "core/doc/Scale.h"
#include "core/doc/ScaleTable.h"
#include "core/line/IndicatorLine.h"
#include "core/line/Rfc2217LineTransport.h"
#include "core/line/ScaleDetection.h"
#include "sim/SimBus.h"
#include "tests/support/CompletionRecorder.h"
#include "tests/support/Ser2netServer.h"
#include "tests/support/StatusPoller.h"
#include "tests/support/TtySettings.h"

#include <QTest>

namespace {

constexpr int WAIT_MS = 15000;

} // namespace

class TestSer2netLine : public QObject
{
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void exchange_data();
  void exchange();
  void lineSettingsReachThePty_data();
  void lineSettingsReachThePty();
  void byte0xFFPassesBothWays();
  void serverRestartMidRun_data();
  void serverRestartMidRun();
  void detectionOverTcp();

private:
  void AddSchemes();
  QString Url(const QString& strScheme) const
  {
    return strScheme == QLatin1String("rfc2217") ? m_server.RfcUrl() : m_server.RawUrl();
  }

  std::unique_ptr<CSimBus> m_pBus;
  CSer2netServer m_server;
  std::unique_ptr<CIndicatorLine> m_pLine;
  std::unique_ptr<CCompletionRecorder> m_pRecorder;
};

void TestSer2netLine::init()
{
  // A new bus and server for every test: ser2net holds the device for a moment after a client
  // leaves, and a test must not meet the last one's connection.
  m_pBus = std::make_unique<CSimBus>();
  QVERIFY(m_pBus->OpenPty());
  QVERIFY(m_pBus->AddIndicator(5));
  QVERIFY(m_pBus->AddIndicator(6));
  QVERIFY2(m_server.Start(m_pBus->SlavePath()), qPrintable(m_server.Log()));
  m_pLine = std::make_unique<CIndicatorLine>();
  m_pRecorder = std::make_unique<CCompletionRecorder>();
  m_pLine->SetNotifyWnd(m_pRecorder.get());
  m_pLine->SetReplyTimeout(50);
  m_pLine->SetEolDelay(20);
}

void TestSer2netLine::cleanup()
{
  m_pLine.reset();
  m_pRecorder.reset();
  m_server.Stop();
  m_pBus.reset();
}

void TestSer2netLine::AddSchemes()
{
  QTest::addColumn<QString>("scheme");
  QTest::newRow("raw TCP") << QStringLiteral("socket");
  QTest::newRow("RFC 2217") << QStringLiteral("rfc2217");
}

void TestSer2netLine::exchange_data()
{
  AddSchemes();
}

void TestSer2netLine::exchange()
{
  QFETCH(QString, scheme);
  QVERIFY(m_pBus->SetLoad(5, 12.5));
  QVERIFY(m_pLine->SetPortName(Url(scheme)));
  QVERIFY(m_pLine->OpenPort());
  CScale scale5;
  CScale scale6;
  m_pLine->QueueStatusQuery(5, &scale5);
  m_pLine->QueueLimitsQuery(6, &scale6);
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), 2, WAIT_MS);
  QCOMPARE(m_pRecorder->Request(0).m_strReply, m_pBus->StatusString(5) + "\r\n");
  QCOMPARE(m_pRecorder->Request(1).m_strReply, m_pBus->LimitsString(6));
  QCOMPARE(scale5.m_bCommError, 0);
  QCOMPARE(scale5.m_strDisplay.trimmed(), QStringLiteral("12.50"));
  QCOMPARE(scale6.m_bCommError, 0);
}

void TestSer2netLine::lineSettingsReachThePty_data()
{
  QTest::addColumn<quint32>("baud");
  QTest::addColumn<quint8>("parity");
  QTest::addColumn<uint>("cflag"); // the framing bits the pty shows
  // The pty driver always reports 8 data bits and no parity enable; odd parity still shows.
  QTest::newRow("19200 even") << 19200u << quint8(2) << uint(CS8);
  QTest::newRow("4800 odd") << 4800u << quint8(1) << uint(CS8 | PARODD);
  QTest::newRow("38400 none") << 38400u << quint8(0) << uint(CS8);
}

void TestSer2netLine::lineSettingsReachThePty()
{
  QFETCH(quint32, baud);
  QFETCH(quint8, parity);
  QFETCH(uint, cflag);
  CRfc2217LineTransport transport;
  CPortSettings settings;
  settings.m_strDevice = m_server.RfcUrl();
  settings.m_nBaudRate = baud;
  settings.m_nParity = parity;
  settings.m_nDataBits = parity == 0 ? 8 : 7;
  QVERIFY(transport.Open(settings));
  // Open returns once the server has confirmed every setting, so they are in place now.
  QVERIFY(transport.AreSettingsConfirmed());
  const std::optional<termios2> tio = TtySettings(m_pBus->SlavePath());
  QVERIFY(tio);
  QCOMPARE(tio->c_ospeed, baud);
  QCOMPARE(uint(tio->c_cflag & (CSIZE | PARENB | PARODD | CSTOPB)), cflag);
  // And the indicators still answer through them.
  const QByteArray request("\x01"
                           "05?I\r\n");
  QVERIFY(transport.Write(request.constData(), request.size()));
  QVERIFY(m_pBus->WaitForRequest(0, WAIT_MS));
  QTRY_VERIFY_WITH_TIMEOUT(transport.BytesWaiting() >= m_pBus->LimitsString(5).size() + 3, WAIT_MS);
}

void TestSer2netLine::byte0xFFPassesBothWays()
{
  // Telnet's command byte on the line: it must arrive once, never as the start of a command.
  const QByteArray unsolicited("\x02"
                               "A\xFF\xFF"
                               "B\xFF\r\n");
  CSimFaults faults;
  faults.m_nUnsolicitedMs = 200;
  faults.m_unsolicitedLine = unsolicited;
  QVERIFY(m_pBus->SetFaults(6, faults));
  QVERIFY(m_pLine->SetPortName(m_server.RfcUrl()));
  QVERIFY(m_pLine->OpenPort());
  QVERIFY(m_pLine->QueueCommand(5, QString::fromLatin1("Z\xFF"
                                                       "Y\xFF\xFF")));
  const std::optional<CSimRequest> request = m_pBus->WaitForRequest(0, WAIT_MS);
  QVERIFY(request);
  QCOMPARE(request->m_raw, QByteArray("\x01"
                                      "05Z\xFF"
                                      "Y\xFF\xFF\r\n"));
  // Listening collects what the indicator sends by itself.
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        if (m_pLine->GetQueueCount() == 0)
          m_pLine->QueueListen();
        // The framed read keeps the text between STX and CR.
        for (int n = 0; n < m_pRecorder->Count(); ++n) {
          if (m_pRecorder->Request(n).m_strReply == unsolicited.mid(1, unsolicited.size() - 3))
            return true;
        }
        return false;
      }(),
      WAIT_MS);
}

void TestSer2netLine::serverRestartMidRun_data()
{
  AddSchemes();
}

void TestSer2netLine::serverRestartMidRun()
{
  QFETCH(QString, scheme);
  QVERIFY(m_pLine->SetPortName(Url(scheme)));
  QVERIFY(m_pLine->OpenPort());
  CStatusPoller poller(*m_pLine, 5);
  QTRY_VERIFY_WITH_TIMEOUT(poller.Shows(0), WAIT_MS);
  m_server.Stop();
  QTRY_VERIFY_WITH_TIMEOUT(poller.Shows(1), WAIT_MS);
  QVERIFY2(m_server.Restart(), qPrintable(m_server.Log()));
  // Back on-line without anyone reopening the port.
  QTRY_VERIFY_WITH_TIMEOUT(poller.Shows(0), WAIT_MS);
  QVERIFY(m_pLine->IsOnline());
  // Every request came back; none was stuck on the way.
  QTRY_COMPARE_WITH_TIMEOUT(m_pRecorder->Count(), poller.Queued(), WAIT_MS);
}

void TestSer2netLine::detectionOverTcp()
{
  CScaleTable table;
  // Each reply crosses ser2net and the loopback, which a busy machine may hold up for tens of
  // milliseconds: the reply timeout leaves room for that, since the scan itself is what is checked.
  CScaleDetection detection(m_server.RawUrl(), 9600, 0, 80, 20);
  QCOMPARE(detection.Run(table), 2);
  const quint32 nFound = SCALE_CONFIGURED | SCALE_DETECTED | SCALE_SHOW_DISPLAY;
  QCOMPARE(table.GetScale(5)->m_nFlags, nFound);
  QCOMPARE(table.GetScale(6)->m_nFlags, nFound);
  QCOMPARE(table.GetScale(7)->m_nFlags, 0u);
}

QTEST_GUILESS_MAIN(TestSer2netLine)
#include "tst_ser2netline.moc"
