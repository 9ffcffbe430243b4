/*
 * Tests CSerialPort mostly on pseudo-terminals: the port opens the slave path while the test acts
 * as the device at the master end, through CPtyPeer for plain bytes or CSimBus where a simulated
 * indicator must answer. The cases go from names and failed opens through terminal settings and
 * transfer to waiting, loss and return of the device. Parity needs real hardware, named by an
 * environment variable. Each test makes its own port and peer. A loss shows when the port is asked
 * for something, so the tests keep calling BytesWaiting until it reports one.
 */
#include "core/CoreStrings.h"
#include "core/line/PortLockFile.h"
#include "core/line/PortTrace.h"
#include "core/line/SerialPort.h"
#include "sim/SimBus.h"
#include "tests/core/line/PtyPeer.h"
#include "tests/support/ReplacedPty.h"
#include "tests/support/TtySettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <asm/termbits.h>
#include <optional>
#include <sys/ioctl.h>
#include <thread>

// Qt Test runs the private slots in order; one ending in _data is no test but fills the rows for
// the slot it is named after. The helpers stay outside the slots so that they are not run as
// tests.
class TestSerialPort : public QObject
{
  Q_OBJECT

private slots:
  void devicePath_data();
  void devicePath();
  void openFails_data();
  void openFails();
  void heldPortOpensOnceReleased();
  void configuresTheLine_data();
  void configuresTheLine();
  void configuresParityOnRealPort_data();
  void configuresParityOnRealPort();
  void bytesPassUnchanged();
  void waitReadable_data();
  void waitReadable();
  void directionControlOnPtyStillSends();
  void vanishedDeviceFailsEveryOperation();
  void reopensDeviceThatComesBack_data();
  void reopensDeviceThatComesBack();
  void leavesAVanishedPtyToItsNextOwner();
  void traceLine();

private:
  // What the link leads to after the hang-up. The rows carry these as int, because the type
  // streamed into a row must match that of its column.
  enum After { AFTER_SAME_ADAPTER, AFTER_OTHER_SERIAL, AFTER_OTHER_NUMBER };

  // Keeps the order and drops the texts, so one comparison checks both how many notices came and
  // in which sequence.
  static QList<int> Kinds(const std::vector<CLineTransport::CNotice>& notices)
  {
    QList<int> kinds;
    for (const CLineTransport::CNotice& notice : notices)
      kinds << notice.m_nKind;
    return kinds;
  }
  // Sets the device alone; a test that needs another speed, parity or mode changes that field
  // before Open.
  static CPortSettings Settings(const QString& strDevice)
  {
    CPortSettings settings;
    settings.m_strDevice = strDevice;
    return settings;
  }
};

// COMn stands for /dev/ttyS(n-1) with n from 1 to 256, so COM10 gives ttyS9 and COM256 gives
// ttyS255. Any name outside that range or pattern comes back unchanged as a path.
void TestSerialPort::devicePath_data()
{
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("path");
  QTest::newRow("COM1") << "COM1"
                        << "/dev/ttyS0";
  QTest::newRow("lower case") << "com2"
                              << "/dev/ttyS1";
  QTest::newRow("two digits") << "COM10"
                              << "/dev/ttyS9";
  QTest::newRow("COM256 is the last") << "COM256"
                                      << "/dev/ttyS255";
  QTest::newRow("COM257 is a path") << "COM257"
                                    << "COM257";
  QTest::newRow("COM0 is a path") << "COM0"
                                  << "COM0";
  QTest::newRow("COM with letters is a path") << "COMX"
                                              << "COMX";
  QTest::newRow("device path") << "/dev/ttyUSB0"
                               << "/dev/ttyUSB0";
}

void TestSerialPort::devicePath()
{
  QFETCH(QString, name);
  QFETCH(QString, path);
  QCOMPARE(CSerialPort::DevicePath(name), path);
}

void TestSerialPort::openFails_data()
{
  QTest::addColumn<QString>("device"); // empty: a pty
  QTest::addColumn<quint32>("baud");
  QTest::newRow("missing") << "/dev/wevo-no-such-port" << 9600u;
  // /dev/null exists and can be opened, but it is no terminal and has no line settings to take.
  QTest::newRow("not a tty") << "/dev/null" << 9600u;
  // With a working pty behind it, the speed is the only thing that can make this Open fail.
  QTest::newRow("speed 0") << QString() << 0u;
}

// A failed Open leaves the port as if closed: BytesWaiting gives 0, not the -1 that reports a lost
// device, and Write refuses.
void TestSerialPort::openFails()
{
  QFETCH(QString, device);
  QFETCH(quint32, baud);
  CPtyPeer peer;
  CPortSettings settings = Settings(device.isEmpty() ? peer.SlavePath() : device);
  settings.m_nBaudRate = baud;
  CSerialPort port;
  QVERIFY(!port.Open(settings));
  QVERIFY(!port.IsOpen());
  QCOMPARE(port.BytesWaiting(), 0);
  QVERIFY(!port.Write("x", 1));
}

// Both ports are in one process, so the hold must work between two objects and not just between
// programs. The second object is used again after its refusal, which shows that a failed Open
// leaves nothing behind that blocks a later one.
void TestSerialPort::heldPortOpensOnceReleased()
{
  CPtyPeer peer;
  QVERIFY(peer.IsOpen());
  CSerialPort first;
  CSerialPort second;
  QVERIFY(first.Open(Settings(peer.SlavePath())));
  QVERIFY(!second.Open(Settings(peer.SlavePath())));
  QVERIFY(!second.IsOpen());
  first.Close();
  QVERIFY(second.Open(Settings(peer.SlavePath())));
}

void TestSerialPort::configuresTheLine_data()
{
  QTest::addColumn<quint32>("baud");
  QTest::addColumn<quint8>("stopBits");
  QTest::newRow("9600, one stop bit") << 9600u << quint8(0);
  QTest::newRow("19200, two stop bits") << 19200u << quint8(2);
  // The termios speed constants have no 14400, so this row passes only if the rate is set as a
  // plain number.
  QTest::newRow("non-standard 14400, one and a half") << 14400u << quint8(1);
}

void TestSerialPort::configuresTheLine()
{
  QFETCH(quint32, baud);
  QFETCH(quint8, stopBits);
  CPtyPeer peer;
  CPortSettings settings = Settings(peer.SlavePath());
  settings.m_nBaudRate = baud;
  settings.m_nStopBits = stopBits;
  CSerialPort port;
  QVERIFY(port.Open(settings));

  // A pty's master end reports the settings of its slave, so they can be read while the port still
  // holds the line. In termios2 the speed field is the rate itself and compares directly with
  // baud.
  const std::optional<termios2> tio = TtySettings(peer.MasterFd());
  QVERIFY(tio);
  QCOMPARE(tio->c_ospeed, baud);
  // CSTOPB is a single bit: code 0 must leave it clear, while 1 (one and a half) and 2 (two) must
  // both set it.
  QCOMPARE((tio->c_cflag & CSTOPB) != 0, stopBits != 0);
  QCOMPARE(tio->c_cflag & CRTSCTS, tcflag_t(0));
  // Any of these would alter the traffic: ICANON holds bytes back until a line ends, ECHO returns
  // received bytes to the sender, and ISIG turns control bytes into signals.
  QCOMPARE(tio->c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
  // ICRNL would turn a received CR into LF, and IXON would take the bytes 0x11 and 0x13 as flow
  // control.
  QCOMPARE(tio->c_iflag & (ICRNL | IXON), tcflag_t(0));
  QCOMPARE(tio->c_oflag & OPOST, tcflag_t(0));
}

// Parity code 0 is none, 1 odd and 2 even. PARENB alone means even; PARODD added to it makes it
// odd.
void TestSerialPort::configuresParityOnRealPort_data()
{
  QTest::addColumn<quint8>("parity");
  QTest::addColumn<tcflag_t>("parityFlags");
  QTest::addColumn<tcflag_t>("size");
  QTest::newRow("8N1") << quint8(0) << tcflag_t(0) << tcflag_t(CS8);
  QTest::newRow("7O1") << quint8(1) << tcflag_t(PARENB | PARODD) << tcflag_t(CS7);
  QTest::newRow("7E1") << quint8(2) << tcflag_t(PARENB) << tcflag_t(CS7);
}

void TestSerialPort::configuresParityOnRealPort()
{
  // A pty always reports 8 data bits without parity, so only real hardware can show these.
  const QString strDevice = qEnvironmentVariable("WEVO_TEST_PORT");
  // Without a named port every row counts as skipped, not as passed.
  if (strDevice.isEmpty())
    QSKIP("WEVO_TEST_PORT names no serial port");
  QFETCH(quint8, parity);
  QFETCH(tcflag_t, parityFlags);
  QFETCH(tcflag_t, size);
  CPortSettings settings = Settings(strDevice);
  settings.m_nParity = parity;
  settings.m_nDataBits = parity == 0 ? 8 : 7;
  CSerialPort port;
  QVERIFY(port.Open(settings));
  // A real tty keeps its settings when closed; closed, it no longer refuses a second open.
  port.Close();
  // The variable may hold a COM name, so it goes through the same mapping the port uses before the
  // device is read by path.
  const std::optional<termios2> tio = TtySettings(CSerialPort::DevicePath(strDevice));
  QVERIFY(tio);
  QCOMPARE(tio->c_cflag & CSIZE, size);
  QCOMPARE(tio->c_cflag & (PARENB | PARODD), parityFlags);
}

void TestSerialPort::bytesPassUnchanged()
{
  CPtyPeer peer;
  CSerialPort port;
  QVERIFY(port.Open(Settings(peer.SlavePath())));
  QCOMPARE(port.BytesWaiting(), 0);

  // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
  // the 0 and 5 would become part of it.
  const QByteArray request("\x01"
                           "05?S\r\n");
  QVERIFY(port.Write(request.constData(), request.size()));
  QCOMPARE(peer.ReadLines(1, 5000), request);

  // The length is given because the reply contains a zero byte, where a plain literal would end.
  // The nine bytes are 02, a, CR, b, LF, 00, FF, CR, LF; CR and LF in mid-reply would show any
  // line-end conversion.
  const QByteArray reply("\x02"
                         "a\rb\n\x00\xFF"
                         "\r\n",
                         9);
  QVERIFY(peer.Write(reply));
  // All nine bytes must be there first, so that the single Read below can fetch the whole reply.
  QTRY_COMPARE_WITH_TIMEOUT(port.BytesWaiting(), qint64(reply.size()), 5000);
  char buffer[16] = {};
  QCOMPARE(port.Read(buffer, sizeof buffer), qint64(reply.size()));
  QCOMPARE(QByteArray(buffer, reply.size()), reply);
  QCOMPARE(port.BytesWaiting(), 0);
}

namespace {

// The same port waiting the way every transport may: by asking for waiting bytes in short sleeps.
class CPolledSerialPort : public CSerialPort
{
public:
  // The qualified call goes past CSerialPort to the base class, so both ways of waiting face the
  // same situations.
  bool WaitReadable(int nTimeoutMs) override { return CLineTransport::WaitReadable(nTimeoutMs); }
};

} // namespace

void TestSerialPort::waitReadable_data()
{
  QTest::addColumn<bool>("polled");
  QTest::addColumn<QString>("situation");
  // Two ways of waiting times five situations give ten rows.
  for (const bool bPolled : {false, true}) {
    const char* pszKind = bPolled ? "default" : "poll";
    for (const char* pszSituation : {"waiting", "arriving", "silent", "closed", "vanished"})
      QTest::addRow("%s, %s", pszKind, pszSituation) << bPolled << QString::fromLatin1(pszSituation);
  }
}

void TestSerialPort::waitReadable()
{
  QFETCH(bool, polled);
  QFETCH(QString, situation);
  CPtyPeer peer;
  CPolledSerialPort polledPort;
  CSerialPort pollPort;
  // The call goes through a base reference, so the virtual WaitReadable picks the way of waiting
  // that the row asks for.
  CSerialPort& port = polled ? polledPort : pollPort;
  QVERIFY(port.Open(Settings(peer.SlavePath())));
  constexpr int nSilentMs = 150;
  const auto tStart = std::chrono::steady_clock::now();
  std::thread writer;
  bool bReadable = false;
  if (situation == QLatin1String("waiting")) {
    QVERIFY(peer.Write("x"));
    QTRY_VERIFY_WITH_TIMEOUT(port.BytesWaiting() > 0, 5000);
    // A timeout of 0 must still report bytes that are already there.
    bReadable = port.WaitReadable(0);
  } else if (situation == QLatin1String("arriving")) {
    // The byte comes about 50 ms into a wait of up to 20 s, so a true result within the limit
    // means that the byte ended the wait.
    writer = std::thread([&peer] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      peer.Write("x");
    });
    bReadable = port.WaitReadable(20000);
  } else if (situation == QLatin1String("silent")) {
    bReadable = port.WaitReadable(nSilentMs);
  } else {
    // "closed" ends the port from this side; "vanished" closes the master end, which hangs up the
    // slave under an open port.
    if (situation == QLatin1String("closed"))
      port.Close();
    else
      peer.Close();
    bReadable = port.WaitReadable(20000);
  }
  // The join comes before the checks: a failing QCOMPARE returns from the test, and destroying a
  // thread that is still joinable ends the whole program.
  if (writer.joinable())
    writer.join();
  const auto nElapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tStart)
          .count();
  const bool bExpectReadable =
      situation == QLatin1String("waiting") || situation == QLatin1String("arriving");
  QCOMPARE(bReadable, bExpectReadable);
  // Silence must use up the full 150 ms. There is no upper limit here, since a busy machine may
  // wake the test late.
  if (situation == QLatin1String("silent"))
    QVERIFY2(nElapsedMs >= nSilentMs, qPrintable(QString::number(nElapsedMs)));
  else
    // Never the whole timeout: bytes, a closed port and a lost device end the wait early.
    QVERIFY2(nElapsedMs < 20000, qPrintable(QString::number(nElapsedMs)));
  if (situation == QLatin1String("vanished"))
    QVERIFY(port.HasFailed());
}

// Direction control that the line cannot provide must not make Open or Write fail.
void TestSerialPort::directionControlOnPtyStillSends()
{
  CPtyPeer peer;
  CPortSettings settings = Settings(peer.SlavePath());
  settings.m_bDirectionControl = true;
  CSerialPort port;
  QVERIFY(port.Open(settings));
  // A pty has neither RS-485 mode nor modem lines.
  QCOMPARE(port.GetDirectionMode(), CSerialPort::DIRECTION_NONE);
  QVERIFY(port.Write("ab\r\n", 4));
  QCOMPARE(peer.ReadLines(1, 5000), QByteArray("ab\r\n"));
}

void TestSerialPort::vanishedDeviceFailsEveryOperation()
{
  CPtyPeer peer;
  CSerialPort port;
  QVERIFY(port.Open(Settings(peer.SlavePath())));
  peer.Close();
  // -1 means the device is lost, while 0 means nothing is waiting.
  QCOMPARE(port.BytesWaiting(), -1);
  QVERIFY(port.HasFailed());
  // A loss does not close the port: IsOpen stays true until Close, which also clears the failure
  // and brings BytesWaiting back to 0.
  QVERIFY(port.IsOpen());
  char c = 0;
  QCOMPARE(port.Read(&c, 1), -1);
  QVERIFY(!port.Write("x", 1));
  QCOMPARE(port.BytesWaiting(), -1);
  // One loss, however often it is met.
  QCOMPARE(Kinds(port.TakeNotices()), QList<int>({LINE_NOTICE_LOST}));
  port.Close();
  QVERIFY(!port.IsOpen());
  QVERIFY(!port.HasFailed());
  QCOMPARE(port.BytesWaiting(), 0);
}

void TestSerialPort::reopensDeviceThatComesBack_data()
{
  // What sysfs says of the pty the link leads to after the hang-up, which always has another
  // number than the first, held meanwhile.
  QTest::addColumn<int>("after");
  QTest::addColumn<bool>("reopened");
  QTest::newRow("the same USB adapter") << int(AFTER_SAME_ADAPTER) << true;
  QTest::newRow("an adapter with another serial number") << int(AFTER_OTHER_SERIAL) << false;
  QTest::newRow("a fixed port with another device number") << int(AFTER_OTHER_NUMBER) << false;
}

void TestSerialPort::reopensDeviceThatComesBack()
{
  QFETCH(int, after);
  QFETCH(bool, reopened);
  CReplacedPty pty;
  QVERIFY(pty.IsReady());
  CSimBus& bus = pty.Bus();
  const QString strLink = pty.Link();
  CFakeSysfs& sysfs = pty.Sysfs();
  // The identities are in the fake sysfs before the port opens. In the first case every pty shows
  // the same adapter and serial number; in the second the first pty has a serial number of its
  // own. The third case adds no USB entry, which leaves only the device numbers to tell the ptys
  // apart.
  if (after == AFTER_SAME_ADAPTER) {
    QVERIFY(sysfs.AddPtysAsUsb(QStringLiteral("1-2"), QStringLiteral("A10K1ZQ3")));
  } else if (after == AFTER_OTHER_SERIAL) {
    QVERIFY(sysfs.AddUsbTty(pty.GetFirstDevice(), QStringLiteral("1-2"), QStringLiteral("0403"),
                            QStringLiteral("6001"), QStringLiteral("A10K1ZQ3"), 0,
                            QStringLiteral("ttyUSB0")));
    QVERIFY(sysfs.AddPtysAsUsb(QStringLiteral("1-3"), QStringLiteral("B77QX1"), pty.GetFirstDevice()));
  }
  CSerialPort port(sysfs.Root());
  QVERIFY(port.Open(Settings(strLink)));
  QVERIFY(port.TakeNotices().empty());

  bus.HangUp(100);
  // Each try asks the port again, and it is this asking that lets it meet the hang-up.
  QTRY_VERIFY_WITH_TIMEOUT(port.BytesWaiting() < 0 && port.HasFailed(), 5000);
  const QByteArray request("\x01"
                           "01?V\r\n");
  if (reopened) {
    // The link follows the new pty; the port finds it again by itself.
    QTRY_VERIFY_WITH_TIMEOUT(port.BytesWaiting() >= 0 && !port.HasFailed(), 10000);
    QCOMPARE(Kinds(port.TakeNotices()), QList<int>({LINE_NOTICE_LOST, LINE_NOTICE_REOPENED}));
  } else {
    QTRY_VERIFY_WITH_TIMEOUT(port.BytesWaiting() < 0 && port.HasFoundOtherDevice(), 10000);
    const QString strText = strLink + QStringLiteral(" is now another device; reconnect in Settings");
    QCOMPARE(port.GetErrorText(), strText);
    const std::vector<CLineTransport::CNotice> notices = port.TakeNotices();
    QCOMPARE(Kinds(notices), QList<int>({LINE_NOTICE_LOST, LINE_NOTICE_REFUSED}));
    // The notice carries the same text as GetErrorText, so the user reads one wording in both
    // places.
    QCOMPARE(notices.back().m_strText, strText);
    // Told once; the stranger's line is left alone until the port is opened again.
    QTest::qWait(1500);
    QVERIFY(port.BytesWaiting() < 0);
    QVERIFY(!port.Write(request.constData(), request.size()));
    QVERIFY(port.TakeNotices().empty());
    // An empty request list shows that the refused Write put nothing on the stranger's line.
    QVERIFY(bus.Requests().empty());
    // An explicit Open accepts whatever device the link leads to now, so the exchange below runs
    // for every row.
    QVERIFY(port.Open(Settings(strLink)));
  }
  QVERIFY(port.Write(request.constData(), request.size()));
  QTRY_VERIFY_WITH_TIMEOUT(port.BytesWaiting() > 0, 5000);
  // Request 0 is the first the bus ever received, so finding ?V there also shows that nothing was
  // sent earlier.
  const std::optional<CSimRequest> received = bus.WaitForRequest(0, 5000);
  QVERIFY(received);
  QCOMPARE(received->m_command, QByteArray("?V"));
}

// Unlike a link, which can lead to the new device, a pty's own path belongs to whoever gets the
// number next, so the port must let go of both the lock and the path.
void TestSerialPort::leavesAVanishedPtyToItsNextOwner()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(1));
  const QString strPath = bus.SlavePath();
  CSerialPort port;
  QVERIFY(port.Open(Settings(strPath)));
  // Where the lock directory cannot be written no lock file is kept, and there is none to give back.
  const QString strLock = CPortLockFile().LockPath(strPath);
  const bool bLocked = QFile::exists(strLock);

  bus.HangUp(100);
  QTRY_VERIFY_WITH_TIMEOUT(port.BytesWaiting() < 0 && port.HasFailed(), 5000);
  // The lock must be gone once the loss is noticed, or the next owner of the number would find the
  // path held.
  if (bLocked)
    QVERIFY(!QFile::exists(strLock));
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bus.SlavePath()), 5000);
  // The next pty usually gets the same number; it is another line, which its own program opens,
  // and the port gives up its path instead of taking the stranger's pty at its next attempt. Tests
  // running beside this one make and drop ptys too, so a port of another process may hold the
  // number's lock for a moment: only this process must not.
  if (bus.SlavePath() == strPath) {
    CSerialPort other;
    const QString strOwnHold = CoreString(IDS_PORT_ERROR_HELD_BY).arg(QCoreApplication::applicationPid());
    if (!other.Open(Settings(strPath)))
      QVERIFY2(!other.GetErrorText().contains(strOwnHold), qPrintable(other.GetErrorText()));
    // Closed before the wait below, so that this object's hold is not what keeps the first port
    // off the path.
    other.Close();
  }
  QTest::qWait(1500);
  QVERIFY(port.BytesWaiting() < 0);
}

// The time is passed in as text, which makes the result fixed. Seven bytes go in; 01, 0D and 0A
// have no printable form and appear as dots in the text column.
void TestSerialPort::traceLine()
{
  QCOMPARE(CPortTrace::FormatBytes(QStringLiteral("12:00:00.000"), QStringLiteral("/dev/pts/3"), '>',
                                   "\x01"
                                   "05?S\r\n",
                                   7),
           QByteArray("12:00:00.000 /dev/pts/3 > 01 30 35 3F 53 0D 0A |.05?S..|\n"));
}

// The main function makes a QCoreApplication without a GUI, which the application process id and
// the timed waits rely on. The moc include after it is needed because a class with Q_OBJECT is
// defined in this source file.
QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
