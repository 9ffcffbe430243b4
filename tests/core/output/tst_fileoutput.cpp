/*
 * Runs CFileOutput against real files and checks the bytes on disk, the return codes and the
 * number of pauses between attempts. Obstacles come from the system itself: a lock on a second
 * descriptor, a directory in the file's place, missing rights, a missing folder or a size limit
 * for the process. CObservedFileOutput counts the pauses and can remove an obstacle during one of
 * them, which is how the tests tell a retry from an immediate failure. The tests share one
 * temporary folder, so each uses file names of its own.
 */
#include "core/output/FileOutput.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A file output that runs an action in one of its pauses between attempts, to change the world
// while a write is still trying. The pause itself is the real one.
class CObservedFileOutput : public CFileOutput
{
public:
  int m_nPauses = 0;
  // Pauses are counted from 1, so the default 0 means the action never runs.
  int m_nActAtPause = 0;
  std::function<void()> m_action;

protected:
  void WaitBeforeRetry() override
  {
    // The action runs before the real pause, so the attempt after this pause already meets the
    // changed state.
    if (++m_nPauses == m_nActAtPause && m_action)
      m_action();
    CFileOutput::WaitBeforeRetry();
  }
};

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  // A file that cannot be opened gives a marker instead of an empty array, so a missing file is
  // not mistaken for an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Holds an exclusive lock on a file the way a second writer of this machine would.
class CLockHolder
{
public:
  explicit CLockHolder(const QString& strPath)
      : m_nFd(::open(QFile::encodeName(strPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
  {
  }
  ~CLockHolder() { ::close(m_nFd); }
  // LOCK_NB makes a lock that is already taken show as false instead of blocking the test.
  bool Lock() { return ::flock(m_nFd, LOCK_EX | LOCK_NB) == 0; }
  void Unlock() { ::flock(m_nFd, LOCK_UN); }

private:
  int m_nFd;
};

// Lets files of this process grow to a few bytes only, the way a full disk stops a write half way;
// the size limit and the signal it raises are given back by Lift() or on destruction.
class CFileSizeLimit
{
public:
  explicit CFileSizeLimit(rlim_t nBytes)
  {
    // By default SIGXFSZ ends the process. Ignored, it lets the write that passes the limit fail
    // with an error the output can handle, so it must be ignored before the limit is set.
    m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_bSet = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
    rlimit limit = m_old;
    // Only the soft limit is lowered. The hard limit stays, since an ordinary process could not
    // raise it again in Lift().
    limit.rlim_cur = nBytes;
    m_bSet = m_bSet && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~CFileSizeLimit() { Lift(); }
  bool IsSet() const { return m_bSet; }
  void Lift()
  {
    // The limit goes before the handler comes back, so no write can raise the signal in between.
    // Clearing m_bSet lets the destructor call Lift() again after a test has done so; the second
    // call only sets the same handler once more.
    if (m_bSet)
      ::setrlimit(RLIMIT_FSIZE, &m_old);
    m_bSet = false;
    std::signal(SIGXFSZ, m_pOldHandler);
  }

private:
  rlimit m_old = {};
  bool m_bSet = false;
  void (*m_pOldHandler)(int) = SIG_DFL;
};

int Write(CFileOutput& output, const QByteArray& bytes)
{
  return output.Write(bytes.constData(), static_cast<quint32>(bytes.size()));
}

} // namespace

class TestFileOutput : public QObject
{
  Q_OBJECT

private slots:
  void init() { QVERIFY(m_dir.isValid()); }

  void writesAppendExactlyTheBytes()
  {
    CFileOutput output;
    output.m_strFileName = m_dir.filePath(QStringLiteral("append.log"));
    QCOMPARE(output.Open(), 0);
    QCOMPARE(Write(output, "A"), 0);
    // The length is given because the block holds a NUL, at which a plain literal would end. NUL,
    // CR LF and 0xff must reach the file unchanged.
    QCOMPARE(Write(output, QByteArray("B\r\n\0\xff", 5)), 0);
    QCOMPARE(ReadAll(output.m_strFileName), QByteArray("AB\r\n\0\xff", 6));
    // Writes go on after Close as before: the file is opened for each write anyway.
    QCOMPARE(output.Close(), 0);
    QCOMPARE(Write(output, "C"), 0);
    // The literal is split so that C is not read as a further digit of \xff.
    QCOMPARE(ReadAll(output.m_strFileName), QByteArray("AB\r\n\0\xff"
                                                       "C",
                                                       7));
  }
  void existingContentIsKept()
  {
    const QString strPath = m_dir.filePath(QStringLiteral("kept.log"));
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old\n");
    file.close();
    CFileOutput output;
    output.m_strFileName = strPath;
    QCOMPARE(Write(output, "new\n"), 0);
    QCOMPARE(ReadAll(strPath), QByteArray("old\nnew\n"));
  }
  void zeroBytesCreateTheFile()
  {
    CFileOutput output;
    output.m_strFileName = m_dir.filePath(QStringLiteral("empty.log"));
    // A null pointer is accepted with length 0, and the call still opens the file and so creates
    // it.
    QCOMPARE(output.Write(nullptr, 0), 0);
    QVERIFY(QFile::exists(output.m_strFileName));
    QCOMPARE(QFileInfo(output.m_strFileName).size(), 0);
  }
  void clearFileEmptiesAndLaterWritesStartAtTheBeginning()
  {
    CFileOutput output;
    output.m_strFileName = m_dir.filePath(QStringLiteral("clear.log"));
    QCOMPARE(Write(output, "first line\r\n"), 0);
    QVERIFY(CFileOutput::ClearFile(output.m_strFileName));
    QCOMPARE(QFileInfo(output.m_strFileName).size(), 0);
    // The same output object writes on after the file was emptied from outside, so it must not go
    // on from an old offset, which would leave a gap before the x.
    QCOMPARE(Write(output, "x"), 0);
    QCOMPARE(ReadAll(output.m_strFileName), QByteArray("x"));
    // ClearFile creates no missing folders, so it reports failure here.
    QVERIFY(!CFileOutput::ClearFile(m_dir.filePath(QStringLiteral("no/such/dir.log"))));
  }
  void ensureFileCreatesWithoutTruncating()
  {
    const QString strPath = m_dir.filePath(QStringLiteral("ensure.log"));
    QVERIFY(CFileOutput::EnsureFile(strPath));
    QCOMPARE(QFileInfo(strPath).size(), 0);
    CFileOutput output;
    output.m_strFileName = strPath;
    QCOMPARE(Write(output, "data"), 0);
    QVERIFY(CFileOutput::EnsureFile(strPath));
    QCOMPARE(ReadAll(strPath), QByteArray("data"));
    QVERIFY(!CFileOutput::EnsureFile(QString()));
  }

  // Each case is tried FILE_OUTPUT_ATTEMPTS times with the real pause, so it takes about 3 s.
  void unwritableFileFailsAfterEveryAttempt_data()
  {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("strWhy"); // what the failure report says after the file name
    QTest::newRow("directory in its place") << "directory"
                                            << "Is a directory";
    QTest::newRow("empty name") << "empty"
                                << "No such file or directory";
    QTest::newRow("locked by another writer") << "locked"
                                              << "held by another program";
    QTest::newRow("no permission") << "readonly"
                                   << "Permission denied";
    QTest::newRow("folder missing") << "nofolder"
                                    << "No such file or directory";
  }
  void unwritableFileFailsAfterEveryAttempt()
  {
    QFETCH(QString, kind);
    QFETCH(QString, strWhy);
    CObservedFileOutput output;
    std::unique_ptr<CLockHolder> pLock;
    // The row "empty name" matches none of the branches and leaves m_strFileName as constructed.
    if (kind == QLatin1String("directory")) {
      output.m_strFileName = m_dir.filePath(QStringLiteral("isadir.log"));
      QVERIFY(QDir().mkpath(output.m_strFileName));
    } else if (kind == QLatin1String("locked")) {
      output.m_strFileName = m_dir.filePath(QStringLiteral("locked.log"));
      pLock = std::make_unique<CLockHolder>(output.m_strFileName);
      QVERIFY(pLock->Lock());
    } else if (kind == QLatin1String("readonly")) {
      // The superuser may write whatever the permission bits say, so the write would succeed and
      // the row would prove nothing.
      if (::geteuid() == 0)
        QSKIP("file permissions do not bind root");
      output.m_strFileName = m_dir.filePath(QStringLiteral("readonly.log"));
      QVERIFY(CFileOutput::EnsureFile(output.m_strFileName));
      QVERIFY(QFile::setPermissions(output.m_strFileName, QFileDevice::ReadOwner));
    } else if (kind == QLatin1String("nofolder")) {
      output.m_strFileName = m_dir.filePath(QStringLiteral("no/such/folder/plant.csv"));
    }
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Write(output, "lost"), -1);
    // There is a pause after each failed attempt, the last one included, so pauses and attempts
    // are equal in number. The time bound below asks for one pause less.
    QCOMPARE(output.m_nPauses, FILE_OUTPUT_ATTEMPTS);
    // A lower bound only: the pauses really happen, however slow the machine is.
    QVERIFY(timer.elapsed() >= (FILE_OUTPUT_ATTEMPTS - 1) * FILE_OUTPUT_RETRY_MS);
    // flock locks are advisory: the empty file shows that the output takes the lock itself and
    // writes nothing without it.
    if (kind == QLatin1String("locked"))
      QCOMPARE(QFileInfo(output.m_strFileName).size(), 0);
    QCOMPARE(output.GetWriteError(), output.m_strFileName + QStringLiteral(": ") + strWhy);
  }
  void aLaterAttemptSucceedsOnceTheObstacleIsGone_data()
  {
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory appears") << "directory";
    QTest::newRow("lock released") << "locked";
  }
  void aLaterAttemptSucceedsOnceTheObstacleIsGone()
  {
    QFETCH(QString, kind);
    CObservedFileOutput output;
    std::unique_ptr<CLockHolder> pLock;
    // Attempts 1 to 3 fail, the third pause removes the obstacle and attempt 4 succeeds, so
    // FILE_OUTPUT_ATTEMPTS must be at least 4.
    output.m_nActAtPause = 3;
    if (kind == QLatin1String("directory")) {
      const QString strDir = m_dir.filePath(QStringLiteral("late"));
      output.m_strFileName = strDir + QStringLiteral("/appears.log");
      output.m_action = [strDir] { QDir().mkpath(strDir); };
    } else {
      output.m_strFileName = m_dir.filePath(QStringLiteral("released.log"));
      pLock = std::make_unique<CLockHolder>(output.m_strFileName);
      QVERIFY(pLock->Lock());
      // std::function needs a copyable callable, so the lambda takes the raw pointer while pLock
      // keeps the holder alive throughout the write.
      output.m_action = [pHeld = pLock.get()] { pHeld->Unlock(); };
    }
    QCOMPARE(Write(output, "late"), 0);
    QCOMPARE(output.m_nPauses, 3);
    QCOMPARE(ReadAll(output.m_strFileName), QByteArray("late"));
  }

  void aBlockCutShortIsTakenBackBeforeTheNextAttempt()
  {
    CObservedFileOutput output;
    output.m_strFileName = m_dir.filePath(QStringLiteral("full.log"));
    QCOMPARE(Write(output, "old\n"), 0);
    // The file already has 4 bytes, so only 4 of the 12 new ones fit. Without taking them back,
    // the next attempt would append the whole block after "old\n0123" and the start of the record
    // would stand there twice.
    CFileSizeLimit limit(8);
    QVERIFY(limit.IsSet());
    // Room is back after the first failed attempt.
    output.m_nActAtPause = 1;
    output.m_action = [&limit] { limit.Lift(); };
    QCOMPARE(Write(output, "0123456789\r\n"), 0);
    QCOMPARE(output.m_nPauses, 1);
    QCOMPARE(ReadAll(output.m_strFileName), QByteArray("old\n0123456789\r\n"));
  }

  // Names from a set-up made on Windows, run in a working directory of their own. landsAt is where
  // the record must end up, relative to it; empty for a name that cannot be reached here.
  void windowsNames_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("landsAt");
    QTest::newRow("plain") << "weigh.log"
                           << "weigh.log";
    QTest::newRow("backslashes") << "Logs\\Day\\weigh.log"
                                 << "Logs/Day/weigh.log";
    QTest::newRow("dot first") << ".\\Logs\\weigh.log"
                               << "Logs/weigh.log";
    QTest::newRow("mixed separators") << "Logs/Day\\weigh.log"
                                      << "Logs/Day/weigh.log";
    QTest::newRow("drive") << "C:\\Logs\\weigh.log"
                           << "";
    QTest::newRow("drive with slashes") << "D:/Logs/weigh.log"
                                        << "";
    QTest::newRow("drive-relative") << "c:weigh.log"
                                    << "";
    QTest::newRow("share") << "\\\\server\\share\\weigh.log"
                           << "";
    QTest::newRow("device namespace") << "\\\\?\\C:\\Logs\\weigh.log"
                                      << "";
  }
  void windowsNames()
  {
    QFETCH(QString, name);
    QFETCH(QString, landsAt);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("Logs/Day")));
    const QString strPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // Declared after work, the guard runs first and leaves the folder before it is deleted. It
    // also runs when a check fails and returns early, so later tests keep their working directory.
    const auto restore = qScopeGuard([&strPrevious] { QDir::setCurrent(strPrevious); });

    const bool bReachable = !landsAt.isEmpty();
    CObservedFileOutput output;
    output.m_strFileName = name;
    // All four calls must judge a name alike. Write comes last, so the file ends up holding just
    // the record, whatever the calls before it created or emptied.
    QCOMPARE(output.Open(), bReachable ? 0 : -1);
    QCOMPARE(CFileOutput::EnsureFile(name), bReachable);
    QCOMPARE(CFileOutput::ClearFile(name), bReachable);
    QCOMPARE(Write(output, "record\r\n"), bReachable ? 0 : -1);
    // No attempt is repeated for a drive that can never appear.
    QCOMPARE(output.m_nPauses, 0);
    // The target stays as it was entered, even where the path used for opening differs.
    QCOMPARE(output.GetTarget(), name);

    QStringList files;
    // Linux allows backslashes and colons in file names, so a name left unconverted could make a
    // file called "Logs\Day\weigh.log" in the top folder. Listing the whole tree catches such a
    // stray file, not just a missing one.
    for (QDirIterator it(work.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
      files << QDir(work.path()).relativeFilePath(it.next());
    QCOMPARE(files, bReachable ? QStringList{landsAt} : QStringList{});
    if (bReachable)
      QCOMPARE(ReadAll(work.filePath(landsAt)), QByteArray("record\r\n"));
  }

private:
  QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestFileOutput)
#include "tst_fileoutput.moc"
