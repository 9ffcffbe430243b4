// The lock file beside an open serial port, as serial programs that honour only lock files see it.
#include "core/line/PortLockFile.h"
#include "core/line/SerialPort.h"
#include "tests/core/line/PtyPeer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <unistd.h>

namespace {

// Fields not set here keep the defaults of CPortSettings.
CPortSettings Settings(const QString& strDevice)
{
  CPortSettings settings;
  settings.m_strDevice = strDevice;
  settings.m_nBaudRate = 9600;
  settings.m_nDataBits = 8;
  return settings;
}

// A file that cannot be opened reads as empty, so comparing the result with real lock content
// fails instead of stopping here.
QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The local QFile closes on return, so the whole content is in the file before a port looks at it.
bool WriteAll(const QString& strPath, const QByteArray& content)
{
  QFile file(strPath);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

// Tests that touch a lock use a pseudo-terminal from CPtyPeer, so no serial hardware is needed.
class TestPortLockFile : public QObject
{
  Q_OBJECT

private slots:
  void lockPathFollowsTheDeviceName_data();
  void lockPathFollowsTheDeviceName();
  void heldWhileOpen();
  void refusesAPortALiveProcessHolds_data();
  void refusesAPortALiveProcessHolds();
  void takesOverAStaleLock();
  // Qt Test runs this before each test, so a host without a writable lock directory skips instead
  // of failing.
  void init()
  {
    if (!QFileInfo(QString::fromLatin1(PORT_LOCK_DIR)).isWritable())
      QSKIP("the lock directory cannot be written here");
  }
};

void TestPortLockFile::lockPathFollowsTheDeviceName_data()
{
  QTest::addColumn<QString>("strDevice");
  QTest::addColumn<QString>("strLock");
  QTest::newRow("USB adapter") << "/dev/ttyUSB0"
                               << "/run/lock/LCK..ttyUSB0";
  // A slash below /dev cannot stay in a file name and becomes an underscore: pts/3 gives pts_3.
  QTest::newRow("pseudo-terminal") << "/dev/pts/3"
                                   << "/run/lock/LCK..pts_3";
  QTest::newRow("outside /dev") << "/tmp/wevo-no-such-line"
                                << "/run/lock/LCK..wevo-no-such-line";
}

void TestPortLockFile::lockPathFollowsTheDeviceName()
{
  QFETCH(QString, strDevice);
  QFETCH(QString, strLock);
  QCOMPARE(CPortLockFile().LockPath(strDevice), strLock);
}

void TestPortLockFile::heldWhileOpen()
{
  CPtyPeer peer;
  const QString strLock = CPortLockFile().LockPath(peer.SlavePath());
  CSerialPort port;
  QVERIFY(port.Open(Settings(peer.SlavePath())));
  // Ten characters of PID and a newline, as minicom and cu write it.
  QCOMPARE(ReadAll(strLock), QStringLiteral("%1\n").arg(::getpid(), 10).toLatin1());
  port.Close();
  // Closing the port must also remove its lock, or other programs would still find one.
  QVERIFY(!QFile::exists(strLock));
}

void TestPortLockFile::refusesAPortALiveProcessHolds_data()
{
  // The format keeps %1 open because the holder's PID is known only once the process runs in the
  // test itself.
  QTest::addColumn<QByteArray>("format");
  QTest::newRow("ten characters") << QByteArray("%1\n");
  QTest::newRow("Qt SerialPort's form") << QByteArray("%1\nqtprogram\nlocalhost\n");
}

void TestPortLockFile::refusesAPortALiveProcessHolds()
{
  QFETCH(QByteArray, format);
  CPtyPeer peer;
  QProcess holder;
  // The sleeping child supplies a PID that is alive and differs from the PID of this test.
  holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  QVERIFY(holder.waitForStarted());
  const QString strLock = CPortLockFile().LockPath(peer.SlavePath());
  // Width 10 aligns the PID to the right: 1234 becomes six blanks and 1234.
  const QByteArray content = QString::fromLatin1(format).arg(holder.processId(), 10).toLatin1();
  QVERIFY(WriteAll(strLock, content));

  CSerialPort port;
  QVERIFY(!port.Open(Settings(peer.SlavePath())));
  QCOMPARE(
      port.GetErrorText(),
      QStringLiteral("%1: held by another program (PID %2)").arg(peer.SlavePath()).arg(holder.processId()));
  // A refused Open must leave the other program's lock byte for byte as it was.
  QCOMPARE(ReadAll(strLock), content);
  holder.kill();
  holder.waitForFinished();
  // The port never owned this lock, so the test removes it itself.
  QFile::remove(strLock);
}

void TestPortLockFile::takesOverAStaleLock()
{
  CPtyPeer peer;
  QProcess ended;
  ended.start(QStringLiteral("true"));
  QVERIFY(ended.waitForFinished());
  const QString strLock = CPortLockFile().LockPath(peer.SlavePath());
  QVERIFY(WriteAll(strLock, QStringLiteral("%1\n").arg(ended.processId(), 10).toLatin1()));

  CSerialPort port;
  QVERIFY2(port.Open(Settings(peer.SlavePath())), qPrintable(port.GetErrorText()));
  // Success alone is not enough: the lock must now carry this process's PID.
  QCOMPARE(ReadAll(strLock), QStringLiteral("%1\n").arg(::getpid(), 10).toLatin1());
  port.Close();
  QVERIFY(!QFile::exists(strLock));
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output is included after it.
QTEST_GUILESS_MAIN(TestPortLockFile)
#include "tst_portlockfile.moc"
