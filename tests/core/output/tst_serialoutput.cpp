/*
 * Runs the serial output against a pseudo-terminal in place of a real port. The output opens the
 * slave by its path, and the test reads the bytes and the line settings back from the master. Each
 * test makes its own CPty and checks IsValid before using the path. A write counts only between a
 * successful Open and Close, and a port another object holds cannot be opened.
 */
#include "core/line/SerialPort.h"
#include "core/output/SerialOutput.h"

#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal: the output writes to the slave, the test reads what arrives at the master.
class CPty
{
public:
  CPty()
  {
    char szName[128] = {};
    // On failure the path stays empty, which is what IsValid tests, and both descriptors stay -1.
    if (::openpty(&m_nMaster, &m_nSlave, szName, nullptr, nullptr) == 0)
      m_strSlave = QString::fromLocal8Bit(szName);
  }
  ~CPty()
  {
    ::close(m_nSlave);
    ::close(m_nMaster);
  }
  bool IsValid() const { return !m_strSlave.isEmpty(); }
  const QString& SlavePath() const { return m_strSlave; }

  // Reads until nCount bytes have arrived or nothing more comes for a generous while.
  QByteArray Receive(qsizetype nCount) const
  {
    QByteArray received;
    while (received.size() < nCount) {
      pollfd pfd{m_nMaster, POLLIN, 0};
      // The ten seconds start anew for each chunk. A timeout or error returns what has come so
      // far, so the caller's comparison fails and shows the shortened data.
      if (::poll(&pfd, 1, 10000) <= 0)
        break;
      char buffer[256];
      // Takes whatever is waiting, so the result can be longer than nCount; surplus bytes then
      // show up in the comparison.
      const ssize_t nRead = ::read(m_nMaster, buffer, sizeof buffer);
      if (nRead <= 0)
        break;
      received.append(buffer, nRead);
    }
    return received;
  }
  // The slave's settings, which the master reports on Linux.
  termios Settings() const
  {
    // Zeroed first, so that if the query fails the speed reads as B0 and matches no expected row.
    termios tio{};
    ::tcgetattr(m_nMaster, &tio);
    return tio;
  }

private:
  int m_nMaster = -1;
  // Held open for the whole test: on Linux, reading the master fails once no slave descriptor is
  // left, for example after the output has closed its own.
  int m_nSlave = -1;
  QString m_strSlave;
};

int Write(CSerialOutput& output, const QByteArray& bytes)
{
  return output.Write(bytes.constData(), static_cast<quint32>(bytes.size()));
}

} // namespace

class TestSerialOutput : public QObject
{
  Q_OBJECT

private slots:
  void bytesArriveUnchanged()
  {
    CPty pty;
    QVERIFY(pty.IsValid());
    CSerialOutput output;
    output.m_strPort = pty.SlavePath();
    QCOMPARE(output.Open(), 0);
    QVERIFY(output.IsOpen());
    // Each of these bytes is at risk on a terminal not in raw mode: 0x11 and 0x13 are the
    // flow-control characters, and line ends may be translated.
    static const char szBytes[] = "2026-12-18 13:45:00;01;12.5\r\n\x00\x11\x13\xff\n";
    // The size leaves out the terminating zero but keeps the zero byte inside the data.
    const QByteArray bytes(szBytes, sizeof szBytes - 1);
    QCOMPARE(Write(output, bytes), 0);
    QCOMPARE(pty.Receive(bytes.size()), bytes);
  }
  void writesFailWhileNotOpen()
  {
    CPty pty;
    QVERIFY(pty.IsValid());
    CSerialOutput output;
    output.m_strPort = pty.SlavePath();
    QCOMPARE(Write(output, "early"), -1);
    QCOMPARE(output.Open(), 0);
    QCOMPARE(output.Close(), 0);
    QVERIFY(!output.IsOpen());
    QCOMPARE(Write(output, "late"), -1);
  }
  void openTwiceReopensThePort()
  {
    CPty pty;
    QVERIFY(pty.IsValid());
    CSerialOutput output;
    output.m_strPort = pty.SlavePath();
    QCOMPARE(output.Open(), 0);
    // Without closing first, the port's own exclusive lock would refuse the second open.
    QCOMPARE(output.Open(), 0);
    QCOMPARE(Write(output, "again"), 0);
    QCOMPARE(pty.Receive(5), QByteArray("again"));
  }
  void aPortHeldElsewhereOrMissingFailsToOpen()
  {
    CPty pty;
    QVERIFY(pty.IsValid());
    CSerialPort line;
    CPortSettings settings;
    settings.m_strDevice = pty.SlavePath();
    // Another owner takes the port first; once it closes, the same output object can open it
    // without being set up again.
    QVERIFY(line.Open(settings));
    CSerialOutput output;
    output.m_strPort = pty.SlavePath();
    QCOMPARE(output.Open(), -1);
    QCOMPARE(Write(output, "x"), -1);
    line.Close();
    QCOMPARE(output.Open(), 0);

    CSerialOutput missing;
    missing.m_strPort = QStringLiteral("/dev/wevo-no-such-port");
    QCOMPARE(missing.Open(), -1);
    QVERIFY(!missing.IsOpen());
  }
  // A pseudo-terminal keeps only the speed and the stop bits of the framing; it forces 8 data bits
  // without parity.
  void speedAndStopBitsReachThePort_data()
  {
    QTest::addColumn<quint32>("baud");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<bool>("twoStopBits");
    QTest::addColumn<uint>("speed");
    // The last column holds the termios speed constant, which is what cfgetospeed returns, not the
    // baud number.
    QTest::newRow("9600, one") << 9600u << 0 << false << uint(B9600);
    QTest::newRow("19200, two") << 19200u << 2 << true << uint(B19200);
    // termios knows only one or two stop bits, so code 1, one and a half, is rounded up to two.
    QTest::newRow("4800, one and a half as two") << 4800u << 1 << true << uint(B4800);
  }
  void speedAndStopBitsReachThePort()
  {
    QFETCH(quint32, baud);
    QFETCH(int, stopBits);
    QFETCH(bool, twoStopBits);
    QFETCH(uint, speed);
    CPty pty;
    QVERIFY(pty.IsValid());
    CSerialOutput output;
    output.m_strPort = pty.SlavePath();
    output.m_nBaudRate = baud;
    output.m_nStopBits = static_cast<quint8>(stopBits);
    QCOMPARE(output.Open(), 0);
    const termios tio = pty.Settings();
    QCOMPARE((tio.c_cflag & CSTOPB) != 0, twoStopBits);
    QCOMPARE(uint(cfgetospeed(&tio)), speed);
  }
};

QTEST_GUILESS_MAIN(TestSerialOutput)
#include "tst_serialoutput.moc"
