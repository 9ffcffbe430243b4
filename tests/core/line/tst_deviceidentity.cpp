/*
 * Checks what CDeviceIdentity reads about a serial device and when two identities count as one
 * device, using sysfs trees that CFakeSysfs builds. initTestCase fills one shared tree, which the
 * later functions query by device number. The comparison test instead builds two fresh trees per
 * row from a short text form of each device. The last test takes its device number from a real
 * pseudo-terminal and looks it up in the shared tree.
 */
#include "core/line/DeviceIdentity.h"
#include "tests/core/line/PtyPeer.h"
#include "tests/support/FakeSysfs.h"

#include <QTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// Which device a serial node leads to, read from a sysfs tree of the kernel's shape.
class TestDeviceIdentity : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void readsTheAdapter_data();
  void readsTheAdapter();
  void sameDevice_data();
  void sameDevice();
  void noDeviceIsNeverTheSame();
  void ofOpenDescriptorAndPath();

private:
  // The identity of the device a row's text names (see sameDevice_data), made in tree.
  static CDeviceIdentity Build(CFakeSysfs& tree, const QString& strDevice)
  {
    // Fields are found by position, so a usb row needs all seven: "usb 188:0 1-2 0403 6001
    // A10K1ZQ3 0" has its serial number at index 5 and its interface at index 6. That is why a
    // missing serial number is written as "-" and not left out.
    const QStringList fields = strDevice.split(QLatin1Char(' '));
    const quint64 nDevice = makedev(fields.at(1).section(QLatin1Char(':'), 0, 0).toUInt(),
                                    fields.at(1).section(QLatin1Char(':'), 1).toUInt());
    // A "none" row enters neither branch below: the tree stays without the device, and the lookup
    // runs for a number it does not hold.
    bool bMade = tree.IsValid();
    if (fields.at(0) == QLatin1String("usb")) {
      const QString strSerial = fields.at(5) == QLatin1String("-") ? QString() : fields.at(5);
      bMade = bMade && tree.AddUsbTty(nDevice, fields.at(2), fields.at(3), fields.at(4), strSerial,
                                      fields.at(6).toInt(), QStringLiteral("ttyUSB0"));
    } else if (fields.at(0) == QLatin1String("fixed")) {
      bMade = bMade && tree.AddFixedTty(nDevice, QStringLiteral("ttyS0"));
    }
    // A tree that could not be made yields the default identity; sameDevice checks both identities
    // for validity first, so that a failed setup is not taken for a "not the same" result.
    return bMade ? CDeviceIdentity::OfDeviceNumber(nDevice, tree.Root()) : CDeviceIdentity();
  }
  CDeviceIdentity Of(unsigned int nMajor, unsigned int nMinor) const
  {
    return CDeviceIdentity::OfDeviceNumber(makedev(nMajor, nMinor), m_sysfs.Root());
  }

  // Filled once by initTestCase and only read afterwards, so the test functions do not depend on
  // each other's order.
  CFakeSysfs m_sysfs;
};

// Qt Test runs this before the first test function and runs none of them if a check here fails.
void TestDeviceIdentity::initTestCase()
{
  QVERIFY(m_sysfs.IsValid());
  const QString strFtdi = QStringLiteral("0403");
  const QString strCh340 = QStringLiteral("1a86");
  QVERIFY(m_sysfs.AddUsbTty(makedev(188, 0), "1-2", strFtdi, "6001", "A10K1ZQ3", 0, "ttyUSB0"));
  // A four-port adapter: one serial number, one interface per port.
  QVERIFY(m_sysfs.AddUsbTty(makedev(188, 4), "2-1", strFtdi, "6011", "FT4X", 1, "ttyUSB4"));
  // The null serial number makes the expected description go straight from "1a86:7523" to the
  // interface.
  QVERIFY(m_sysfs.AddUsbTty(makedev(188, 5), "1-3", strCh340, "7523", QString(), 0, "ttyUSB5"));
  // An ACM device: its tty hangs off the interface without a folder between.
  QVERIFY(m_sysfs.AddUsbTty(makedev(166, 0), "3-1.4", "2341", "0043", "7573", 0, "ttyACM0",
                            CFakeSysfs::SHAPE_ACM));
  QVERIFY(m_sysfs.AddFixedTty(makedev(4, 64), "ttyS0"));
}

void TestDeviceIdentity::readsTheAdapter_data()
{
  QTest::addColumn<unsigned int>("major");
  QTest::addColumn<unsigned int>("minor");
  QTest::addColumn<bool>("usb");
  QTest::addColumn<QString>("description");
  QTest::newRow("usb-serial") << 188u << 0u << true
                              << "188:0 usb 0403:6001 serial A10K1ZQ3 interface 00 at 1-2";
  QTest::newRow("second interface") << 188u << 4u << true
                                    << "188:4 usb 0403:6011 serial FT4X interface 01 at 2-1";
  QTest::newRow("no serial number") << 188u << 5u << true << "188:5 usb 1a86:7523 interface 00 at 1-3";
  QTest::newRow("ACM behind a hub") << 166u << 0u << true
                                    << "166:0 usb 2341:0043 serial 7573 interface 00 at 3-1.4";
  QTest::newRow("fixed port") << 4u << 64u << false << "4:64";
  // initTestCase adds no 136:5, yet the identity must be valid: it is then known by its number
  // alone, as the fixed port is.
  QTest::newRow("unknown to sysfs") << 136u << 5u << false << "136:5";
}

void TestDeviceIdentity::readsTheAdapter()
{
  QFETCH(unsigned int, major);
  QFETCH(unsigned int, minor);
  QFETCH(bool, usb);
  QFETCH(QString, description);
  const CDeviceIdentity identity = Of(major, minor);
  QVERIFY(identity.IsValid());
  QCOMPARE(identity.IsUsb(), usb);
  QCOMPARE(identity.GetDeviceNumber(), quint64(makedev(major, minor)));
  QCOMPARE(identity.Describe(), description);
}

void TestDeviceIdentity::sameDevice_data()
{
  // Each device as "usb MAJ:MIN PORT VENDOR PRODUCT SERIAL INTERFACE" ("-": no serial number),
  // "fixed MAJ:MIN" or "none MAJ:MIN" (a device sysfs does not know); the first as it was opened,
  // the second as the name leads to later, each in a tree of its own.
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::addColumn<bool>("same");
  const QString strCable = QStringLiteral("usb 188:0 1-2 0403 6001 A10K1ZQ3 0");
  // Both the device number and the USB port change here; vendor, product, serial number and
  // interface are enough to recognise the adapter.
  QTest::newRow("adapter in another USB port") << strCable << "usb 188:1 1-4 0403 6001 A10K1ZQ3 0" << true;
  QTest::newRow("another serial number") << strCable << "usb 188:0 1-2 0403 6001 B77QX1 0" << false;
  QTest::newRow("another product, same serial") << strCable << "usb 188:0 1-2 0403 6015 A10K1ZQ3 0" << false;
  QTest::newRow("another vendor, same serial") << strCable << "usb 188:0 1-2 067b 6001 A10K1ZQ3 0" << false;
  // The unchanged number and USB port do not make up for a serial number that only one side has.
  QTest::newRow("serial number gone") << strCable << "usb 188:0 1-2 0403 6001 - 0" << false;
  QTest::newRow("another interface of one adapter") << "usb 188:3 2-1 0403 6011 FT4X 0"
                                                    << "usb 188:3 2-1 0403 6011 FT4X 1" << false;
  // Without a serial number the USB port decides: 1-3 stays while the number moves from 188:0 to
  // 188:1. The next row turns this round, with the same number at another port.
  QTest::newRow("no serial number, same USB port") << "usb 188:0 1-3 1a86 7523 - 0"
                                                   << "usb 188:1 1-3 1a86 7523 - 0" << true;
  QTest::newRow("no serial number, another USB port") << "usb 188:0 1-3 1a86 7523 - 0"
                                                      << "usb 188:0 1-5 1a86 7523 - 0" << false;
  QTest::newRow("fixed port itself") << "fixed 4:64"
                                     << "fixed 4:64" << true;
  QTest::newRow("another fixed port") << "fixed 4:64"
                                      << "fixed 4:65" << false;
  // Both sides have number 188:0, but only one is a USB device, so equal numbers do not suffice.
  QTest::newRow("adapter at a fixed port's number") << "fixed 188:0" << strCable << false;
  QTest::newRow("unknown to sysfs, same number") << "none 136:5"
                                                 << "none 136:5" << true;
  QTest::newRow("unknown to sysfs, another number") << "none 136:5"
                                                    << "none 136:6" << false;
}

void TestDeviceIdentity::sameDevice()
{
  QFETCH(QString, before);
  QFETCH(QString, after);
  QFETCH(bool, same);
  // Build names every USB node ttyUSB0, and many rows repeat a device number, so the two devices
  // need separate trees.
  CFakeSysfs treeBefore;
  CFakeSysfs treeAfter;
  const CDeviceIdentity a = Build(treeBefore, before);
  const CDeviceIdentity b = Build(treeAfter, after);
  QVERIFY(a.IsValid() && b.IsValid());
  QCOMPARE(a.IsSameDevice(b), same);
  // The answer must not depend on which identity is asked.
  QCOMPARE(b.IsSameDevice(a), same);
}

void TestDeviceIdentity::noDeviceIsNeverTheSame()
{
  // Two default identities hold equal values, so a plain comparison of their fields would wrongly
  // call them the same.
  QVERIFY(!CDeviceIdentity().IsSameDevice(CDeviceIdentity()));
  QVERIFY(!CDeviceIdentity().IsSameDevice(Of(4, 64)));
  QVERIFY(!Of(4, 64).IsSameDevice(CDeviceIdentity()));
}

void TestDeviceIdentity::ofOpenDescriptorAndPath()
{
  // The peer has to stay open to the end, since the slave's node goes away with its master and
  // OfPath looks the node up last.
  CPtyPeer peer;
  QVERIFY(peer.IsOpen());
  struct stat info = {};
  QCOMPARE(::stat(QFile::encodeName(peer.SlavePath()).constData(), &info), 0);
  // O_NOCTTY keeps the slave from becoming the test's controlling terminal.
  const int fd = ::open(QFile::encodeName(peer.SlavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  QVERIFY(fd >= 0);
  const CDeviceIdentity ofFd = CDeviceIdentity::OfDescriptor(fd, m_sysfs.Root());
  ::close(fd);
  const CDeviceIdentity ofPath = CDeviceIdentity::OfPath(peer.SlavePath(), m_sysfs.Root());
  QVERIFY(ofFd.IsValid());
  // st_rdev is the number of the device the node stands for; st_dev would be that of the file
  // system holding the node.
  QCOMPARE(ofFd.GetDeviceNumber(), quint64(info.st_rdev));
  QVERIFY(ofFd.IsSameDevice(ofPath));
  // Neither a node that is missing nor a file that is no device has an identity.
  QVERIFY(!CDeviceIdentity::OfPath(QStringLiteral("/dev/wevo-no-such-port"), m_sysfs.Root()).IsValid());
  QVERIFY(!CDeviceIdentity::OfPath(m_sysfs.Root() + QStringLiteral("/dev/char"), m_sysfs.Root()).IsValid());
}

// The guiless main sets up a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_deviceidentity.moc"
