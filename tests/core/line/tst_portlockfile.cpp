// The lock file beside an open serial port, as serial programs that honour only lock files see it.
#include "core/line/PortLockFile.h"
#include "core/line/SerialPort.h"
#include "tests/core/line/PtyPeer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a CSerialPort on a pseudo-terminal and checks what becomes of the lock file that belongs
// to the device. Most tests plant a lock by hand at the path LockPath() gives for the peer's slave
// device, try to open the port and then read the file back. A holder shows itself in one of two
// ways: its running PID stands in the content, or it keeps an flock on the file. Without either
// sign the lock is stale, and opening the port replaces it.
CPortSettings Settings(const QString& strDevice)
{
  CPortSettings settings;
  settings.m_strDevice = strDevice;
  settings.m_nBaudRate = 9600;
  settings.m_nDataBits = 8;
  return settings;
}

// A file that cannot be opened reads as empty, so this cannot tell a missing lock from an empty
// one. Where absence matters, the tests ask QFile::exists().
QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed, and so flushed, when it goes out of scope; the whole lock is in place before
// a caller opens the port.
bool WriteAll(const QString& strPath, const QByteArray& content)
{
  QFile file(strPath);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A lock's content: format with %1 for the PID as ten characters.
QByteArray LockText(const QByteArray& format, qint64 nPid)
{
  // The PID is padded on the left: "%1\n" with 4242 gives six blanks, 4242 and a newline. An empty
  // format has no place for a PID and stays empty.
  return format.isEmpty() ? format : QString::fromLatin1(format).arg(nPid, 10).toLatin1();
}

// A lock file as another program leaves it, with a time stamp an hour old when bOld.
bool WriteLock(const QString& strPath, const QByteArray& format, qint64 nPid, bool bOld = false)
{
  if (!WriteAll(strPath, LockText(format, nPid)))
    return false;
  timespec times[2] = {};
  times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - 3600;
  // The stamps are set after the content, because writing would make the file new again. Without
  // bOld the call is skipped and the lock keeps its fresh time.
  return !bOld || ::utimensat(AT_FDCWD, QFile::encodeName(strPath).constData(), times, 0) == 0;
}

// The PID of a process that has ended.
qint64 EndedPid()
{
  QProcess ended;
  ended.start(QStringLiteral("true"));
  // Once it has ended, QProcess forgets the PID.
  const qint64 nPid = ended.waitForStarted() ? ended.processId() : 0;
  // Waiting for the end also reaps the child, so no zombie keeps the PID alive. A failure gives 0,
  // which the callers reject before they plant a lock.
  return ended.waitForFinished() ? nPid : 0;
}

} // namespace

class TestPortLockFile : public QObject
{
  Q_OBJECT

private slots:
  void lockPathFollowsTheDeviceName_data();
  void lockPathFollowsTheDeviceName();
  void readsTheNumberALockStartsWith_data();
  void readsTheNumberALockStartsWith();
  void heldWhileOpen();
  void refusesAPortALiveProcessHolds_data();
  void refusesAPortALiveProcessHolds();
  void takesOverAStaleLock_data();
  void takesOverAStaleLock();
  void refusesALockItsHolderKeepsFlocked_data();
  void refusesALockItsHolderKeepsFlocked();
  void init()
  {
    // Qt Test calls init() before each data row, so without a writable lock directory even the
    // tests that write no file are skipped.
    if (!QFileInfo(QString::fromLatin1(PORT_LOCK_DIR)).isWritable())
      QSKIP("the lock directory cannot be written here");
  }
};

// The leading /dev/ is dropped and a slash left inside becomes an underscore, since all locks lie
// flat in one directory: /dev/pts/3 gives LCK..pts_3.
void TestPortLockFile::lockPathFollowsTheDeviceName_data()
{
  QTest::addColumn<QString>("strDevice");
  QTest::addColumn<QString>("strLock");
  QTest::newRow("USB adapter") << "/dev/ttyUSB0"
                               << "/run/lock/LCK..ttyUSB0";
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

// The number may follow blanks and must end at white space or at the end of the text. Anything
// else gives 0, which means that the lock names no holder.
void TestPortLockFile::readsTheNumberALockStartsWith_data()
{
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<qint64>("nPid");
  QTest::newRow("ten characters") << QByteArray("      4242\n") << qint64(4242);
  QTest::newRow("number and words") << QByteArray("      4242 minicom root\n") << qint64(4242);
  QTest::newRow("Qt SerialPort") << QByteArray("4242\nprogram\nhost\n0123abcd\n") << qint64(4242);
  QTest::newRow("without newline") << QByteArray("4242") << qint64(4242);
  QTest::newRow("empty") << QByteArray() << qint64(0);
  QTest::newRow("words first") << QByteArray("minicom 4242\n") << qint64(0);
  QTest::newRow("number glued to a word") << QByteArray("4242x\n") << qint64(0);
  // Zero and negative numbers name no single process; kill(2) takes them for process groups.
  QTest::newRow("negative") << QByteArray("     -4242\n") << qint64(0);
  QTest::newRow("zero") << QByteArray("         0\n") << qint64(0);
}

void TestPortLockFile::readsTheNumberALockStartsWith()
{
  QFETCH(QByteArray, content);
  QFETCH(qint64, nPid);
  QCOMPARE(CPortLockFile::ReadHolder(content), nPid);
}

void TestPortLockFile::heldWhileOpen()
{
  CPtyPeer peer;
  const QString strLock = CPortLockFile().LockPath(peer.SlavePath());
  CSerialPort port;
  QVERIFY(port.Open(Settings(peer.SlavePath())));
  // Ten characters of PID and a newline, as minicom and cu write it; then the program and the host,
  // as QLockFile reads them.
  const QByteArray expected = QStringLiteral("%1\ntst_portlockfile\n%2\n")
                                  .arg(::getpid(), 10)
                                  .arg(QSysInfo::machineHostName())
                                  .toLatin1();
  // The whole text is compared, so padding, line order and the last newline all count.
  QCOMPARE(ReadAll(strLock), expected);
  port.Close();
  QVERIFY(!QFile::exists(strLock));
}

void TestPortLockFile::refusesAPortALiveProcessHolds_data()
{
  QTest::addColumn<QByteArray>("format");
  QTest::newRow("ten characters") << QByteArray("%1\n");
  QTest::newRow("ten characters, then words") << QByteArray("%1 minicom root\n");
  QTest::newRow("Qt SerialPort's form") << QByteArray("%1\nqtprogram\nlocalhost\n");
}

void TestPortLockFile::refusesAPortALiveProcessHolds()
{
  QFETCH(QByteArray, format);
  CPtyPeer peer;
  QProcess holder;
  // A live process that is not this one. It knows nothing of the lock, so the PID in the file is
  // the only sign of a holder.
  holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  QVERIFY(holder.waitForStarted());
  const QString strLock = CPortLockFile().LockPath(peer.SlavePath());
  const QByteArray content = QString::fromLatin1(format).arg(holder.processId(), 10).toLatin1();
  QVERIFY(WriteAll(strLock, content));

  CSerialPort port;
  QVERIFY(!port.Open(Settings(peer.SlavePath())));
  QCOMPARE(
      port.GetErrorText(),
      QStringLiteral("%1: held by another program (PID %2)").arg(peer.SlavePath()).arg(holder.processId()));
  // A refused open must leave the other program's lock as it was, byte for byte.
  QCOMPARE(ReadAll(strLock), content);
  holder.kill();
  holder.waitForFinished();
  // Nobody owns this planted file, so the test has to remove it.
  QFile::remove(strLock);
}

void TestPortLockFile::takesOverAStaleLock_data()
{
  QTest::addColumn<QByteArray>("format");
  QTest::addColumn<bool>("bOwnPid");
  QTest::addColumn<bool>("bOld");
  QTest::newRow("ten characters") << QByteArray("%1\n") << false << false;
  QTest::newRow("ten characters, then words") << QByteArray("%1 minicom root\n") << false << false;
  QTest::newRow("Qt SerialPort's form") << QByteArray("%1\nqtprogram\nhost\n") << false << false;
  // A PID that is this process's once more, in a lock nobody keeps.
  QTest::newRow("this process, no flock") << QByteArray("%1\n") << true << false;
  // With no PID to look up, only the age can show that the lock was abandoned.
  QTest::newRow("empty and old") << QByteArray() << false << true;
}

void TestPortLockFile::takesOverAStaleLock()
{
  QFETCH(QByteArray, format);
  QFETCH(bool, bOwnPid);
  QFETCH(bool, bOld);
  CPtyPeer peer;
  const QString strLock = CPortLockFile().LockPath(peer.SlavePath());
  const qint64 nPid = bOwnPid ? ::getpid() : EndedPid();
  QVERIFY(nPid > 0);
  QVERIFY(WriteLock(strLock, format, nPid, bOld));

  CSerialPort port;
  QVERIFY2(port.Open(Settings(peer.SlavePath())), qPrintable(port.GetErrorText()));
  // Taking over rewrites the whole file; words or lines of the old holder must not remain.
  QCOMPARE(ReadAll(strLock), CPortLockFile::Content());
  port.Close();
  QVERIFY(!QFile::exists(strLock));
}

void TestPortLockFile::refusesALockItsHolderKeepsFlocked_data()
{
  QTest::addColumn<QByteArray>("format");
  QTest::addColumn<bool>("bOwnPid");
  // Another part of this process, as a QSerialPort beside the line.
  QTest::newRow("this process") << QByteArray("%1\nprogram\nhost\n") << true;
  // The same content without an flock is taken over in takesOverAStaleLock(), so here the flock
  // alone must keep the port closed.
  QTest::newRow("an ended process") << QByteArray("%1\n") << false;
  // The moment between creating a lock and writing it.
  QTest::newRow("not written yet") << QByteArray() << false;
}

void TestPortLockFile::refusesALockItsHolderKeepsFlocked()
{
  QFETCH(QByteArray, format);
  QFETCH(bool, bOwnPid);
  CPtyPeer peer;
  const QString strLock = CPortLockFile().LockPath(peer.SlavePath());
  const qint64 nPid = bOwnPid ? ::getpid() : EndedPid();
  QVERIFY(nPid > 0);
  QVERIFY(WriteLock(strLock, format, nPid));
  // An flock belongs to the open file description, not to the process. This separate open()
  // therefore conflicts with a later one in the same process, and read access is enough for it.
  const int fd = ::open(QFile::encodeName(strLock).constData(), O_RDONLY | O_CLOEXEC);
  QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);

  CSerialPort port;
  // The results are gathered first and checked only after the descriptor is closed and the file
  // removed, because a failing check returns from the function at once.
  const bool bOpened = port.Open(Settings(peer.SlavePath()));
  const QString strError = port.GetErrorText();
  const QByteArray after = ReadAll(strLock);
  ::close(fd);
  QFile::remove(strLock);
  QVERIFY(!bOpened);
  // An empty lock has no PID to report, so the message ends without one.
  const QString strHeld = format.isEmpty() ? QStringLiteral("held by another program")
                                           : QStringLiteral("held by another program (PID %1)").arg(nPid);
  QCOMPARE(strError, QStringLiteral("%1: %2").arg(peer.SlavePath(), strHeld));
  QCOMPARE(after, LockText(format, nPid));
}

// The main without a GUI still creates a QCoreApplication, and the tests run without a display.
QTEST_GUILESS_MAIN(TestPortLockFile)
#include "tst_portlockfile.moc"
