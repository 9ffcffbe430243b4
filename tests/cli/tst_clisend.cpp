#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The text of a framed reply, as the line reads it: between the first STX and the CR after it.
QByteArray FramedText(const QByteArray& reply)
{
  const qsizetype nStx = reply.indexOf('\x02');
  if (nStx < 0)
    return QByteArray();
  const qsizetype nCr = reply.indexOf('\r', nStx);
  return nCr < 0 ? QByteArray() : reply.mid(nStx + 1, nCr - nStx - 1);
}

} // namespace

// `send`: one direct command to simulated indicators, printed as the terminal shows it.
class tst_CliSend : public QObject
{
  Q_OBJECT

private slots:
  void showsExchange_data();
  void showsExchange();
  void traceLogsTheBytes();
  void portCannotBeOpened_data();
  void portCannotBeOpened();
};

void tst_CliSend::showsExchange_data()
{
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QString>("strCommand");
  QTest::addColumn<QByteArray>("wire");  // what reaches the line
  QTest::addColumn<QByteArray>("shown"); // the terminal's form of what was sent
  QTest::addColumn<bool>("bAnswered");
  QTest::addColumn<bool>("bRaw");

  QTest::newRow("key to address 7") << QStringList{"--address", "7"} << "VB2"
                                    << QByteArray("\x01"
                                                  "07VB2\r\n")
                                    << QByteArray("[SOT]07VB2\n") << true << false;
  QTest::newRow("no address") << QStringList{} << "?V" << QByteArray("?V\r\n") << QByteArray("?V\n") << true
                              << false;
  QTest::newRow("address 0, blanks kept inside") << QStringList{"--address", "0"} << " a b "
                                                 << QByteArray("\x01"
                                                               "00 a b\r\n")
                                                 << QByteArray("[SOT]00 a b \n") << false << false;
  QTest::newRow("nobody at 42") << QStringList{"--address", "42"} << "VB1"
                                << QByteArray("\x01"
                                              "42VB1\r\n")
                                << QByteArray("[SOT]42VB1\n") << false << false;
  // The status reply has no STX: only the raw read shows it.
  QTest::newRow("status, read raw") << QStringList{"--address", "7", "--raw"} << "?S"
                                    << QByteArray("\x01"
                                                  "07?S\r\n")
                                    << QByteArray("[SOT]07?S\n") << true << true;
  QTest::newRow("status, read framed") << QStringList{"--address", "7"} << "?S"
                                       << QByteArray("\x01"
                                                     "07?S\r\n")
                                       << QByteArray("[SOT]07?S\n") << false << false;
}

void tst_CliSend::showsExchange()
{
  QFETCH(QStringList, options);
  QFETCH(QString, strCommand);
  QFETCH(QByteArray, wire);
  QFETCH(QByteArray, shown);
  QFETCH(bool, bAnswered);
  QFETCH(bool, bRaw);

  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(7));

  const CCliResult result =
      RunCli(QStringList{"send", "--port", bus.SlavePath()} + options + QStringList{strCommand});
  QVERIFY(result.bFinished);
  // No answer is a failure, said on stderr after the exchange.
  QCOMPARE(result.nExit, bAnswered ? 0 : 1);
  const QByteArray address = options.size() > 1 ? options.at(1).rightJustified(2, '0').toLatin1() : "";
  QCOMPARE(result.err, bAnswered ? QByteArray() : "No answer came from " + address + ".\n");

  const std::vector<CSimRequest> requests = bus.Requests();
  QCOMPARE(requests.size(), size_t(1));
  QCOMPARE(requests[0].m_raw, wire);
  QByteArray reply = bRaw ? requests[0].m_reply : FramedText(requests[0].m_reply);
  reply.replace("\r\n", "");
  QCOMPARE(!reply.isEmpty(), bAnswered);
  // The sent text, then the reply, each ended by one newline and no CR.
  QCOMPARE(result.out, shown + reply + (bAnswered ? "\n" : ""));
  QVERIFY(!result.out.contains('\r'));
}

void tst_CliSend::traceLogsTheBytes()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(7));

  const CCliResult result = RunCli({"send", "--trace", "--port", bus.SlavePath(), "--address", "7", "VB2"});
  QCOMPARE(result.nExit, 0);
  // The request going out, in hex, on the port's own trace line; the exchange still on stdout.
  QVERIFY2(result.err.contains(" > 01 30 37 56 42 32 0D 0A"), result.err.constData());
  QVERIFY2(result.err.contains(" < 02"), result.err.constData());
  QVERIFY(result.out.startsWith("[SOT]07VB2\n"));
}

void tst_CliSend::portCannotBeOpened_data()
{
  QTest::addColumn<bool>("bHeld");
  QTest::newRow("missing path") << false;
  QTest::newRow("held by another program") << true;
}

void tst_CliSend::portCannotBeOpened()
{
  QFETCH(bool, bHeld);

  // The described message, then the path with the system's reason on a line of its own.
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QString strPort = QStringLiteral("/dev/wevo-no-such-port");
  QByteArray reason = "No such file or directory";
  int fdHolder = -1;
  if (bHeld) {
    strPort = bus.SlavePath();
    fdHolder = ::open(QFile::encodeName(strPort).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fdHolder >= 0);
    QCOMPARE(::flock(fdHolder, LOCK_EX | LOCK_NB), 0);
    reason = "held by another program (PID " + QByteArray::number(QCoreApplication::applicationPid()) + ")";
  }
  const CCliResult result = RunCli({"send", "--port", strPort, "VB2"});
  if (fdHolder >= 0)
    ::close(fdHolder);
  QCOMPARE(result.nExit, 1);
  QVERIFY(result.out.isEmpty());
  QCOMPARE(result.err, "Error initalizing serial port!\n" + strPort.toUtf8() + ": " + reason + "\n");
}

QTEST_GUILESS_MAIN(tst_CliSend)
#include "tst_clisend.moc"
