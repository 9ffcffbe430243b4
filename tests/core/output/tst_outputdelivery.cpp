/*
 * Sends numbered records through CWevoDoc::WriteOutput while the log file, the spool or both
 * refuse them, then compares the file byte by byte with the expected sequence. A return of 0 means
 * the record was accepted, not that it is in the file; the outcome arrives later as OutputReport
 * signals, which need a running event loop. CLogDoc sets up the document and records those
 * signals. The usual course is an obstacle, some writes, a wait for the failure report, then the
 * obstacle lifted or the document closed. Spools go to a temporary state folder, made anew for
 * each test.
 */
#include "core/doc/WevoDoc.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputDeliveries.h"
#include "core/output/OutputDelivery.h"
#include "core/output/OutputMap.h"
#include "tests/core/output/WriteObstacles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  // A missing file reads as empty, so one comparison covers both a log never created and a log
  // still empty.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Record(int nIndex)
{
  // Records differ only in their index, so a lost, repeated or misplaced one shows up in a plain
  // comparison of bytes.
  return QByteArrayLiteral("2026-12-18 12:00:00;04;Silo;") + QByteArray::number(nIndex) + ";kg\r\n";
}

QByteArray Records(int nFirst, int nCount)
{
  // The second argument is a count, not an end: Records(0, 4) holds the indexes 0 to 3.
  QByteArray bytes;
  for (int n = nFirst; n < nFirst + nCount; ++n)
    bytes += Record(n);
  return bytes;
}

int Write(CWevoDoc& doc, const QByteArray& block)
{
  return doc.WriteOutput(QStringLiteral("Log"), block.constData(), static_cast<quint32>(block.size()));
}

QList<int> Kinds(const QSignalSpy& spy)
{
  // The first argument of a report is its kind; after it come the output's name, a number of
  // records and the message text.
  QList<int> kinds;
  for (const QList<QVariant>& report : spy)
    kinds << report.at(0).toInt();
  return kinds;
}

// A document with one file output "Log", open as an on-line document has it.
struct CLogDoc
{
  // The spy is connected before the outputs are opened, so a report caused by opening them is
  // recorded too.
  explicit CLogDoc(const QString& strLogPath) : doc(QStringList()), reports(&doc, &CWevoDoc::OutputReport)
  {
    auto* pLog = new CFileOutput;
    pLog->m_strName = QStringLiteral("Log");
    pLog->m_strFileName = strLogPath;
    // The output is handed to the document's map and not deleted here.
    doc.GetOutputs().Add(pLog);
    doc.OpenOutputs();
  }

  // Members are built in the order of declaration, and reports needs a finished doc, so doc must
  // stay first.
  CWevoDoc doc;
  QSignalSpy reports;
};

} // namespace

// A file output that fails and works again, seen through the document: nothing lost, nothing
// twice, the order kept, and the user-interface thread never held up.
class TestOutputDelivery : public QObject
{
  Q_OBJECT

private slots:
  void init()
  {
    // Replacing the pointers deletes the previous folders. A spool left by one test therefore
    // cannot be delivered in the next, which would add reports and records it does not expect.
    m_pState = std::make_unique<QTemporaryDir>();
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pState->isValid());
    QVERIFY(m_pDir->isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_pState->path()));
  }

  void spoolDirectory_data()
  {
    QTest::addColumn<QByteArray>("stateDirectory");
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("expected");
    const QString strHome = QDir::homePath();
    QTest::newRow("service") << QByteArray("/var/lib/wevo") << QByteArray("/srv/state")
                             << "/var/lib/wevo/spool";
    // STATE_DIRECTORY may list several folders separated by colons; the first is used. It already
    // belongs to the service, so only "spool" is added, while a state home gets "wevo/spool".
    QTest::newRow("service with two folders")
        << QByteArray("/var/lib/wevo:/var/lib/other") << QByteArray() << "/var/lib/wevo/spool";
    QTest::newRow("relative service folder ignored")
        << QByteArray("wevo") << QByteArray("/srv/state") << "/srv/state/wevo/spool";
    QTest::newRow("user's state home") << QByteArray() << QByteArray("/srv/state") << "/srv/state/wevo/spool";
    QTest::newRow("relative state home ignored")
        << QByteArray() << QByteArray("state") << strHome + "/.local/state/wevo/spool";
    QTest::newRow("neither") << QByteArray() << QByteArray() << strHome + "/.local/state/wevo/spool";
  }
  void spoolDirectory()
  {
    QFETCH(QByteArray, stateDirectory);
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, expected);
    // Rows with an empty value set the variable to empty rather than removing it, and it has to
    // count as not given.
    qputenv("STATE_DIRECTORY", stateDirectory);
    qputenv("XDG_STATE_HOME", stateHome);
    const QString strSpool = COutputDeliveries::GetSpoolDirectory();
    // Removed before the check, because a failing QCOMPARE returns at once and would leave the
    // variable set for the tests that follow. XDG_STATE_HOME is set again by init().
    qunsetenv("STATE_DIRECTORY");
    QCOMPARE(strSpool, expected);
  }

  void outageAndRecovery_data()
  {
    QTest::addColumn<bool>("bReadOnly"); // else another writer holds the lock
    QTest::newRow("read-only directory made writable") << true;
    QTest::newRow("held lock released") << false;
  }
  void outageAndRecovery()
  {
    QFETCH(bool, bReadOnly);
    // The log gets a subfolder of its own, so that only this folder is made read-only.
    const QString strDir = m_pDir->filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(strDir));
    const QString strLog = strDir + QStringLiteral("/weights.log");
    std::unique_ptr<CReadOnlyDirectory> pReadOnly;
    std::unique_ptr<CHeldLock> pLock;
    if (bReadOnly) {
      pReadOnly = std::make_unique<CReadOnlyDirectory>(strDir);
      if (!pReadOnly->IsSet())
        QSKIP("the directory cannot be made read-only here");
    } else {
      pLock = std::make_unique<CHeldLock>(strLog);
      QVERIFY(pLock->IsSet());
    }

    CLogDoc log(strLog);
    for (int n = 0; n < 5; ++n)
      QCOMPARE(Write(log.doc, Record(n)), 0);
    // The failure is reported only after the output has used up its attempts, hence the long
    // timeout. QTRY keeps the event loop running meanwhile, without which no report would arrive.
    QTRY_COMPARE_WITH_TIMEOUT(log.reports.size(), 1, 30000);
    QCOMPARE(log.reports.first().at(0).toInt(), int(OUTPUT_REPORT_FAILED));
    QCOMPARE(log.reports.first().at(1).toString(), QStringLiteral("Log"));
    QVERIFY(log.reports.first().at(3).toString().startsWith(QStringLiteral("Output Log failed")));
    // Every record during the outage is one more in the spool, with no report of its own.
    for (int n = 5; n < 10; ++n)
      QCOMPARE(Write(log.doc, Record(n)), 0);
    QCOMPARE(ReadAll(strLog), QByteArray());

    if (pReadOnly)
      pReadOnly->Lift();
    else
      pLock->Lift();
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(strLog), Records(0, 10), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(log.reports.size(), 2, 30000);
    QCOMPARE(log.reports.last().at(0).toInt(), int(OUTPUT_REPORT_RECOVERED));
    // None of the records got through during the outage, so both groups count as kept: 5 + 5 = 10.
    QCOMPARE(log.reports.last().at(2).value<qsizetype>(), qsizetype(10));
    QCOMPARE(log.reports.last().at(3).toString(),
             QStringLiteral("Output Log works again; kept records written: 10."));

    QCOMPARE(Write(log.doc, Record(10)), 0);
    // Closing must finish the delivery of record 10 before it returns, since the file is read
    // right after it without waiting.
    log.doc.OnCloseDocument();
    QCOMPARE(ReadAll(strLog), Records(0, 11));
    QCOMPARE(Kinds(log.reports), (QList<int>{OUTPUT_REPORT_FAILED, OUTPUT_REPORT_RECOVERED}));
  }

  // Each failing write used to hold the event loop for its three seconds of attempts.
  void eventLoopRunsWhileAnOutputFails()
  {
    const QString strLog = m_pDir->filePath(QStringLiteral("busy.log"));
    CHeldLock lock(strLog);
    QVERIFY(lock.IsSet());
    CLogDoc log(strLog);
    int nTicks = 0;
    int nWritten = 0;
    bool bAllAccepted = true;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
      // A record on every fifth tick, as a busy line hands them on.
      if (++nTicks % 5 == 0)
        bAllAccepted = Write(log.doc, Record(nWritten++)) == 0 && bAllAccepted;
    });
    timer.start(10);
    // 100 ticks of 10 ms take about one second and bring 20 records. If each record held the loop
    // for three seconds, that would be some 60 seconds, far beyond the 20 allowed.
    QTRY_VERIFY_WITH_TIMEOUT(nTicks >= 100, 20000);
    timer.stop();
    QVERIFY(bAllAccepted);
    QCOMPARE(ReadAll(strLog), QByteArray());

    lock.Lift();
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(strLog), Records(0, nWritten), 30000);
  }

  void spoolLeftBehindIsDeliveredFirstOnTheNextStart()
  {
    const QString strLog = m_pDir->filePath(QStringLiteral("restart.log"));
    CHeldLock lock(strLog);
    QVERIFY(lock.IsSet());
    {
      // The inner block destroys the first document before the second one opens the same log, as a
      // restart of the program would.
      CLogDoc first(strLog);
      for (int n = 0; n < 3; ++n)
        QCOMPARE(Write(first.doc, Record(n)), 0);
      QTRY_COMPARE_WITH_TIMEOUT(first.reports.size(), 1, 30000);
      first.doc.OnCloseDocument();
      QCOMPARE(Kinds(first.reports), (QList<int>{OUTPUT_REPORT_FAILED, OUTPUT_REPORT_KEPT}));
      QCOMPARE(first.reports.last().at(2).value<qsizetype>(), qsizetype(3));
    }
    const QStringList spools =
        QDir(m_pState->filePath(QStringLiteral("wevo/spool"))).entryList({QStringLiteral("*.spool")});
    QCOMPARE(spools.size(), 1);
    QCOMPARE(ReadAll(strLog), QByteArray());

    lock.Lift();
    CLogDoc second(strLog);
    // Record 3 is written while records 0 to 2 may still be in the spool, and must come after them
    // in the log.
    QCOMPARE(Write(second.doc, Record(3)), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ReadAll(strLog), Records(0, 4), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(second.reports.size(), 1, 30000);
    // Recovery is reported although this document never reported a failure: the old spool alone is
    // reason enough.
    QCOMPARE(second.reports.first().at(0).toInt(), int(OUTPUT_REPORT_RECOVERED));
    // The new record counts as late too when it came before the old ones were through.
    QVERIFY(second.reports.first().at(2).value<qsizetype>() >= 3);
    second.doc.OnCloseDocument();
    QCOMPARE(ReadAll(strLog), Records(0, 4));
    QCOMPARE(second.reports.size(), 1);
    QVERIFY(QDir(m_pState->filePath(QStringLiteral("wevo/spool"))).isEmpty());
  }

  // The spool folder takes no file: the failure says so with the folder and the system's reason
  // beside the output's own, once, and closing counts exactly the records that were lost.
  void spoolFolderUnwritableIsSaid()
  {
    const QString strSpool = m_pState->filePath(QStringLiteral("wevo/spool"));
    // The folder is made in advance, because only an existing one can be made read-only.
    QVERIFY(QDir().mkpath(strSpool));
    CReadOnlyDirectory readOnly(strSpool);
    if (!readOnly.IsSet())
      QSKIP("the spool folder cannot be made read-only here");
    const QString strLog = m_pDir->filePath(QStringLiteral("missing/plant.csv"));
    CLogDoc log(strLog);
    for (int n = 0; n < 3; ++n)
      QCOMPARE(Write(log.doc, Record(n)), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.reports.size(), 1, 30000);
    QCOMPARE(log.reports.first().at(0).toInt(), int(OUTPUT_REPORT_FAILED));
    // Root meets the read-only mount, anyone else the folder's rights.
    const QString strWhy = qt_error_string(::geteuid() == 0 ? EROFS : EACCES);
    QCOMPARE(
        log.reports.first().at(3).toString(),
        QStringLiteral("Output Log failed: %1: No such file or directory (%2 waiting); records of Log cannot "
                       "be kept: %3: %4.")
            .arg(strLog)
            .arg(log.reports.first().at(2).value<qsizetype>())
            .arg(strSpool, strWhy));

    for (int n = 3; n < 5; ++n)
      QCOMPARE(Write(log.doc, Record(n)), 0);
    log.doc.OnCloseDocument();
    // Records 3 and 4 bring no report of their own. Closing counts them with the first three: 3 +
    // 2 = 5 lost.
    QCOMPARE(Kinds(log.reports), (QList<int>{OUTPUT_REPORT_FAILED, OUTPUT_REPORT_LOST}));
    QCOMPARE(log.reports.last().at(2).value<qsizetype>(), qsizetype(5));
    QCOMPARE(log.reports.last().at(3).toString(), QStringLiteral("Output Log: records lost: 5."));
  }

  // A spool file that stops taking blocks in the middle of an outage: said once, with the file and
  // the reason; the records that reached it are kept, the others counted lost, none twice.
  void spoolFileFailingDuringAnOutageIsSaid()
  {
    const QString strLog = m_pDir->filePath(QStringLiteral("held.log"));
    CHeldLock lock(strLog);
    QVERIFY(lock.IsSet());
    CLogDoc log(strLog);
    for (int n = 0; n < 3; ++n)
      QCOMPARE(Write(log.doc, Record(n)), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.reports.size(), 1, 30000);
    QVERIFY(log.reports.first().at(3).toString().endsWith(
        QStringLiteral("its records are kept and written when it works again.")));
    const QStringList spools = QDir(m_pState->filePath(QStringLiteral("wevo/spool")))
                                   .entryList({QStringLiteral("*.spool")}, QDir::Files);
    QCOMPARE(spools.size(), 1);
    const QString strSpoolFile = m_pState->filePath(QStringLiteral("wevo/spool/") + spools.first());

    {
      // The spool file may not grow any more, as on a full disk.
      rlimit old = {};
      QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
      const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit = old;
      // With the limit at the present size, even one more byte fails with "File too large". It
      // binds every file this process writes, so it lasts only for the two writes below.
      limit.rlim_cur = static_cast<rlim_t>(QFileInfo(strSpoolFile).size());
      QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
      // Gives back the limit first and the handler second, so the signal cannot end the process in
      // between.
      const auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
      });
      for (int n = 3; n < 5; ++n)
        QCOMPARE(Write(log.doc, Record(n)), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(log.reports.size(), 2, 30000);
    QCOMPARE(log.reports.last().at(0).toInt(), int(OUTPUT_REPORT_NOT_KEPT));
    QCOMPARE(log.reports.last().at(3).toString(),
             QStringLiteral("Output Log (4 waiting): records of Log cannot be kept: %1: File too large.")
                 .arg(strSpoolFile));

    log.doc.OnCloseDocument();
    QCOMPARE(Kinds(log.reports), (QList<int>{OUTPUT_REPORT_FAILED, OUTPUT_REPORT_NOT_KEPT, OUTPUT_REPORT_KEPT,
                                             OUTPUT_REPORT_LOST}));
    // The five records are split without overlap: three kept in the spool for the next start, two
    // lost.
    QCOMPARE(log.reports.at(2).at(2).value<qsizetype>(), qsizetype(3));
    QCOMPARE(log.reports.at(3).at(2).value<qsizetype>(), qsizetype(2));
  }

private:
  std::unique_ptr<QTemporaryDir> m_pState;
  std::unique_ptr<QTemporaryDir> m_pDir;
};

QTEST_GUILESS_MAIN(TestOutputDelivery)
#include "tst_outputdelivery.moc"
