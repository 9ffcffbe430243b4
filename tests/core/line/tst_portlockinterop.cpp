// wevo and other serial programs on one port, each keeping off the port that another holds through
// lock files alone: minicom, a Qt SerialPort program and a QSerialPort in the same process. As root,
// which no file permission or exclusive tty mode keeps off a port.
#include "core/line/PortLockFile.h"
#include "tests/core/line/BoundTty.h"
#include "tests/core/line/PortUser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets two port users meet on one bound tty and checks which of them gets it. A CPortUser plays
// each EPortProgram, so the same steps serve for a port in this process and for separate programs.
// The first user opens the port and its lock file is read; the second must be refused while the
// first holds the port, and must get it once the first has closed it or crashed. The tables choose
// the pairs, and initTestCase() must have entered the private mounts before a tty is bound.
Q_DECLARE_METATYPE(EPortProgram)

namespace {

// A missing lock reads as empty, and ReadHolder() gives 0 for that, so a check against a real PID
// fails as it should.
QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt SerialPort thinks any lock older than half a minute stale unless its holder keeps the flock.
bool AgeByAnHour(const QString& strPath)
{
  // Only the times change; the content and an flock held on the file stay as they are.
  timespec times[2] = {};
  times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - 3600;
  return ::utimensat(AT_FDCWD, QFile::encodeName(strPath).constData(), times, 0) == 0;
}

// The PID keeps test programs that run at the same time off each other's tty. The name stays the
// same for the whole run, so the refusal text built in a data function fits the tty bound later.
QString TtyName()
{
  return QStringLiteral("ttyWEVOLOCK%1").arg(::getpid());
}

} // namespace

class TestPortLockInterop : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void init();
  void othersKeepOffAPortWeHold_data();
  void othersKeepOffAPortWeHold();
  void weKeepOffAPortOthersHold_data();
  void weKeepOffAPortOthersHold();
  void aLockLeftByACrashIsTakenOver_data();
  void aLockLeftByACrashIsTakenOver();

private:
  // For tables whose two columns are both EPortProgram: the user that opens first, then the one
  // that comes after it.
  void AddRow(const char* pszName, EPortProgram eFirst, EPortProgram eSecond);
};

void TestPortLockInterop::initTestCase()
{
  if (!QFileInfo(QString::fromLatin1(PORT_LOCK_DIR)).isWritable())
    QSKIP("the lock directory cannot be written here");
  // The answer is the reason for failing, empty on success. A skip here skips all the tests of the
  // class.
  const QString strWhyNot = CBoundTty::EnterPrivateMounts();
  if (!strWhyNot.isEmpty())
    QSKIP(qPrintable(strWhyNot));
}

void TestPortLockInterop::init()
{
  // The row's name decides, so each row that runs minicom must have "minicom" in its name in small
  // letters. The tag is null when a test has no rows.
  const bool bMinicom =
      QTest::currentDataTag() != nullptr && QByteArray(QTest::currentDataTag()).contains("minicom");
  if (bMinicom && CPortUser::MinicomPath().isEmpty())
    QSKIP("minicom is not installed (scripts/install-deps test installs it)");
}

void TestPortLockInterop::AddRow(const char* pszName, EPortProgram eFirst, EPortProgram eSecond)
{
  QTest::newRow(pszName) << eFirst << eSecond;
}

void TestPortLockInterop::othersKeepOffAPortWeHold_data()
{
  QTest::addColumn<EPortProgram>("eHolder");
  QTest::addColumn<EPortProgram>("eOther");
  QTest::addColumn<bool>("bAged");
  QTest::addColumn<QString>("strRefusal");
  const QString strMinicom = QStringLiteral("Device /dev/%1 is locked.").arg(TtyName());
  // The separate program puts "refused: " before Qt's error text; a QSerialPort in this process
  // gives the bare text.
  const QString strQt = QStringLiteral("refused: Permission error while locking the device");
  const QString strHere = QStringLiteral("Permission error while locking the device");
  QTest::newRow("port here, minicom")
      << EPortProgram::SerialPortHere << EPortProgram::Minicom << false << strMinicom;
  QTest::newRow("port here, Qt program")
      << EPortProgram::SerialPortHere << EPortProgram::QtProgram << false << strQt;
  // An old lock holds Qt off only while its holder keeps the flock, so this row fails if the port
  // merely writes its PID.
  QTest::newRow("port here, Qt program, old lock")
      << EPortProgram::SerialPortHere << EPortProgram::QtProgram << true << strQt;
  QTest::newRow("port here, QSerialPort here")
      << EPortProgram::SerialPortHere << EPortProgram::QSerialPortHere << false << strHere;
  QTest::newRow("port here, QSerialPort here, old lock")
      << EPortProgram::SerialPortHere << EPortProgram::QSerialPortHere << true << strHere;
  QTest::newRow("wevo-cli, minicom") << EPortProgram::WevoCli << EPortProgram::Minicom << false << strMinicom;
  QTest::newRow("wevo-cli, Qt program, old lock")
      << EPortProgram::WevoCli << EPortProgram::QtProgram << true << strQt;
}

void TestPortLockInterop::othersKeepOffAPortWeHold()
{
  QFETCH(EPortProgram, eHolder);
  QFETCH(EPortProgram, eOther);
  QFETCH(bool, bAged);
  QFETCH(QString, strRefusal);
  CBoundTty tty(TtyName());
  QVERIFY2(tty.IsBound(), qPrintable(tty.WhyNot()));
  // Locals go in reverse order, so the tty and this directory outlive both port users, even when a
  // check returns early.
  QTemporaryDir work;
  CPortUser holder(eHolder, tty.Path(), work.path());
  QVERIFY2(holder.Open(), holder.Said().constData());
  const QByteArray lock = ReadAll(tty.LockPath());
  QCOMPARE(CPortLockFile::ReadHolder(lock), holder.Pid());
  // The lock is aged after the holder has written it and before the other program looks at it.
  if (bAged)
    QVERIFY(AgeByAnHour(tty.LockPath()));

  CPortUser other(eOther, tty.Path(), work.path());
  QVERIFY2(!other.Open(), "opened a port that another program holds");
  // A failed Open() alone proves little, as a program that did not start fails too. The text shows
  // that the lock was the reason.
  QVERIFY2(other.Said().contains(strRefusal.toLocal8Bit()), other.Said().constData());
  QVERIFY(other.Close());
  // The refused program must neither rewrite nor remove the holder's lock, even on its way out.
  QCOMPARE(ReadAll(tty.LockPath()), lock);
  QVERIFY(holder.Close());
  QVERIFY(!QFile::exists(tty.LockPath()));
}

void TestPortLockInterop::weKeepOffAPortOthersHold_data()
{
  QTest::addColumn<EPortProgram>("eHolder");
  QTest::addColumn<EPortProgram>("eOther");
  AddRow("minicom, port here", EPortProgram::Minicom, EPortProgram::SerialPortHere);
  AddRow("minicom, wevo-cli", EPortProgram::Minicom, EPortProgram::WevoCli);
  AddRow("Qt program, port here", EPortProgram::QtProgram, EPortProgram::SerialPortHere);
  AddRow("Qt program, wevo-cli", EPortProgram::QtProgram, EPortProgram::WevoCli);
  AddRow("QSerialPort here, port here", EPortProgram::QSerialPortHere, EPortProgram::SerialPortHere);
}

void TestPortLockInterop::weKeepOffAPortOthersHold()
{
  QFETCH(EPortProgram, eHolder);
  QFETCH(EPortProgram, eOther);
  CBoundTty tty(TtyName());
  QVERIFY2(tty.IsBound(), qPrintable(tty.WhyNot()));
  QTemporaryDir work;
  CPortUser holder(eHolder, tty.Path(), work.path());
  QVERIFY2(holder.Open(), holder.Said().constData());
  // The lock of another program may appear a little after Open() returns, so this polls for up to
  // WAIT_MS.
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tty.LockPath()), CPortUser::WAIT_MS);
  const QByteArray lock = ReadAll(tty.LockPath());

  CPortUser other(eOther, tty.Path(), work.path());
  QVERIFY2(!other.Open(), "opened a port that another program holds");
  // The message must give the PID from the holder's lock, whichever form that program writes.
  const QString strRefusal =
      QStringLiteral("%1: held by another program (PID %2)").arg(tty.Path()).arg(holder.Pid());
  QVERIFY2(other.Said().contains(strRefusal.toLocal8Bit()), other.Said().constData());
  QVERIFY(other.Close());
  QCOMPARE(ReadAll(tty.LockPath()), lock);

  // Once the holder has given the port back, it is free for us.
  QVERIFY(holder.Close());
  CPortUser after(eOther, tty.Path(), work.path());
  QVERIFY2(after.Open(), after.Said().constData());
  QCOMPARE(CPortLockFile::ReadHolder(ReadAll(tty.LockPath())), after.Pid());
  QVERIFY(after.Close());
}

// Each pair has one of our own port users on one side. None crashes a port opened in this process,
// which could only go down together with the test.
void TestPortLockInterop::aLockLeftByACrashIsTakenOver_data()
{
  QTest::addColumn<EPortProgram>("eCrashed");
  QTest::addColumn<EPortProgram>("eOther");
  AddRow("minicom, port here", EPortProgram::Minicom, EPortProgram::SerialPortHere);
  AddRow("Qt program, port here", EPortProgram::QtProgram, EPortProgram::SerialPortHere);
  AddRow("wevo-cli, port here", EPortProgram::WevoCli, EPortProgram::SerialPortHere);
  AddRow("wevo-cli, minicom", EPortProgram::WevoCli, EPortProgram::Minicom);
  AddRow("wevo-cli, Qt program", EPortProgram::WevoCli, EPortProgram::QtProgram);
}

void TestPortLockInterop::aLockLeftByACrashIsTakenOver()
{
  QFETCH(EPortProgram, eCrashed);
  QFETCH(EPortProgram, eOther);
  CBoundTty tty(TtyName());
  QVERIFY2(tty.IsBound(), qPrintable(tty.WhyNot()));
  QTemporaryDir work;
  CPortUser crashed(eCrashed, tty.Path(), work.path());
  QVERIFY2(crashed.Open(), crashed.Said().constData());
  const qint64 nCrashedPid = crashed.Pid();
  // The lock must exist before the crash, or there would be nothing left behind to take over.
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tty.LockPath()), CPortUser::WAIT_MS);
  crashed.Crash();
  // The crash must leave the lock with the dead holder's PID; otherwise the next open would meet a
  // free port and show nothing.
  QCOMPARE(CPortLockFile::ReadHolder(ReadAll(tty.LockPath())), nCrashedPid);

  CPortUser other(eOther, tty.Path(), work.path());
  QVERIFY2(other.Open(), other.Said().constData());
  QCOMPARE(CPortLockFile::ReadHolder(ReadAll(tty.LockPath())), other.Pid());
  QVERIFY(other.Close());
  // The new holder owns the lock it took over and removes it on closing, like one it created
  // itself.
  QVERIFY(!QFile::exists(tty.LockPath()));
}

QTEST_GUILESS_MAIN(TestPortLockInterop)
#include "tst_portlockinterop.moc"
