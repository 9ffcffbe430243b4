/*
 * Sends data through real CUPS queues of a private daemon and compares the files that arrive in
 * the fixture's job folder with the bytes that were written. initTestCase must run first, since it
 * reads the fixture's state file and points the CUPS library at that daemon; without the state
 * file it skips all tests. The tests share the queue and the folder, so each notes the newest job
 * id or the number of files beforehand and looks only at what is added. The last test runs a
 * printer output behind COutputDelivery, whose spool holds blocks until the queue exists.
 */
#include "core/output/OutputDelivery.h"
#include "core/output/PrinterOutput.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cups/cups.h>

namespace {

// The fixture's state file: KEY=VALUE lines naming the server socket, the queue and the job folder.
QMap<QString, QString> ReadFixtureState()
{
  QMap<QString, QString> state;
  QFile file(QStringLiteral(WEVO_CUPS_STATE));
  // A missing file gives an empty map, which initTestCase takes as the sign that no daemon was
  // started.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return state;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const qsizetype nEq = line.indexOf('=');
    // The line is split at its first "=", so a value may contain more of them; lines without one
    // or with an empty key are passed over.
    if (nEq > 0)
      state.insert(QString::fromUtf8(line.left(nEq)), QString::fromUtf8(line.mid(nEq + 1)));
  }
  return state;
}

// Holds copies of the job fields the tests need, which stay valid after the CUPS job array is
// freed.
struct CJobInfo
{
  int m_nId;
  QString m_strTitle;
  ipp_jstate_t m_nState;
};

} // namespace

class TestPrinterOutput : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase()
  {
    const QMap<QString, QString> state = ReadFixtureState();
    if (state.isEmpty())
      QSKIP("no private CUPS daemon: run through ctest, whose fixture starts it");
    m_strPrinter = state.value(QStringLiteral("WEVO_CUPS_PRINTER"));
    m_jobsDir.setPath(state.value(QStringLiteral("WEVO_CUPS_JOBS")));
    // Set before the first CUPS call, which reads it once.
    qputenv("CUPS_SERVER", state.value(QStringLiteral("CUPS_SERVER")).toUtf8());
    QVERIFY(!m_strPrinter.isEmpty());
    QVERIFY(m_jobsDir.exists());
  }

  void printerListComesFromCups() { QVERIFY(CPrinterOutput::GetPrinterNames().contains(m_strPrinter)); }

  void eachWriteIsOneRawJobWithExactlyTheBytes()
  {
    CPrinterOutput output;
    output.m_strPrinterName = m_strPrinter;
    QCOMPARE(output.Open(), 0);
    QByteArray large(100000, '\0');
    // Since 7 and 256 have no common factor, the pattern runs through all 256 byte values before
    // it repeats; index 37, for example, gives 259, stored as 3.
    for (qsizetype i = 0; i < large.size(); ++i)
      large[i] = static_cast<char>(i * 7);
    // The second block has control bytes, a zero and 0xff, which a filter for text would alter.
    // Its length is given because the zero would otherwise end it.
    const QList<QByteArray> blocks = {QByteArray("2026-12-18 13:45:00;01;Scale 1\r\n"),
                                      QByteArray("\x1b@\x00\xff\r\n\x0c", 7), large};
    const int nJobsBefore = NewestJobId();
    const qsizetype nFilesBefore = JobFiles().size();
    for (const QByteArray& block : blocks)
      QCOMPARE(output.Write(block.constData(), static_cast<quint32>(block.size())), 0);

    // Waits for at least the expected number, then compares exactly, so a surplus job is reported
    // as such and not as a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(JobFiles().size() >= nFilesBefore + blocks.size(), 60000);
    QCOMPARE(JobFiles().size(), nFilesBefore + blocks.size());
    // The listing is sorted by name, so this takes the new files in order of arrival as long as
    // later jobs get names that sort higher.
    const QStringList files = JobFiles().mid(nFilesBefore);
    for (qsizetype i = 0; i < blocks.size(); ++i)
      QCOMPARE(ReadJobFile(files[i]), blocks[i]);

    QTRY_VERIFY_WITH_TIMEOUT(AllCompleted(JobsAfter(nJobsBefore)), 60000);
    const QList<CJobInfo> jobs = JobsAfter(nJobsBefore);
    // Needed besides the wait above, because AllCompleted is also true for an empty list.
    QCOMPARE(jobs.size(), blocks.size());
    for (const CJobInfo& job : jobs)
      QCOMPARE(job.m_strTitle, QStringLiteral("Wevo output"));
  }
  void zeroBytesSucceedWithoutAJob()
  {
    CPrinterOutput output;
    output.m_strPrinterName = m_strPrinter;
    const int nJobsBefore = NewestJobId();
    QCOMPARE(output.Write("", 0), 0);
    QCOMPARE(JobsAfter(nJobsBefore).size(), 0);
  }
  void unknownOrEmptyPrinterFailsWithoutAJob_data()
  {
    QTest::addColumn<QString>("printer");
    QTest::newRow("unknown") << "wevo-no-such-printer";
    QTest::newRow("empty") << "";
  }
  void unknownOrEmptyPrinterFailsWithoutAJob()
  {
    QFETCH(QString, printer);
    CPrinterOutput output;
    output.m_strPrinterName = printer;
    const int nJobsBefore = NewestJobId();
    QCOMPARE(output.Write("lost", 4), -1);
    // The printer is checked even when there is nothing to send: zero bytes succeed for a known
    // queue and fail here.
    QCOMPARE(output.Write("", 0), -1);
    QCOMPARE(JobsAfter(nJobsBefore).size(), 0);
  }
  void aPausedPrinterStillTakesTheJob()
  {
    CPrinterOutput output;
    output.m_strPrinterName = m_strPrinter;
    QVERIFY(SetPaused(true));
    const qsizetype nFilesBefore = JobFiles().size();
    const int nJobsBefore = NewestJobId();
    // The results are only stored while the queue is paused. A failing QVERIFY leaves the function
    // at once, and the later tests would then find the queue still paused.
    const bool bWritten = output.Write("held", 4) == 0;
    const QList<CJobInfo> held = JobsAfter(nJobsBefore);
    QVERIFY(SetPaused(false));
    QVERIFY(bWritten);
    QCOMPARE(held.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(JobFiles().size() > nFilesBefore, 60000);
    QCOMPARE(ReadJobFile(JobFiles().constLast()), QByteArray("held"));
  }

  // A printer whose queue does not exist yet: the blocks wait in the spool and print in order, once
  // each, as soon as the queue is there.
  void aQueueThatAppearsLaterPrintsTheKeptBlocksInOrder()
  {
    // The late queue gets the same device as the fixture's queue, so its jobs arrive in the same
    // folder.
    const QString strDevice = DeviceUri();
    QVERIFY(!strDevice.isEmpty());
    // The process id keeps the queue name apart from one left behind by another run.
    const QString strLate = QStringLiteral("wevo-late-%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir spoolDir;
    QVERIFY(spoolDir.isValid());
    CPrinterOutput output;
    output.m_strPrinterName = strLate;
    // Declared after the output it points to, so it is destroyed first.
    COutputDelivery delivery(&output);
    QSignalSpy reports(&delivery, &COutputDelivery::Reported);
    delivery.Start(spoolDir.filePath(QStringLiteral("late.spool")));
    const QList<QByteArray> blocks = {"first\r\n", "second\r\n", "third\r\n"};
    const qsizetype nFilesBefore = JobFiles().size();
    // 0 means that the block was accepted for delivery; the queue does not exist yet, so nothing
    // can have been printed.
    for (const QByteArray& block : blocks)
      QCOMPARE(delivery.Submit(block.constData(), static_cast<quint32>(block.size())), 0);
    // Three blocks are waiting, yet a single failure is expected: the report marks the change to
    // failing and not each attempt.
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 30000);
    QCOMPARE(reports.first().at(0).toInt(), int(OUTPUT_REPORT_FAILED));

    QVERIFY(
        RunLpadmin({QStringLiteral("-p"), strLate, QStringLiteral("-E"), QStringLiteral("-v"), strDevice}));
    QTRY_COMPARE_WITH_TIMEOUT(JobFiles().size(), nFilesBefore + blocks.size(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, 30000);
    // Delivery ends before the queue is removed, so it cannot meet a missing queue again and
    // report another failure.
    delivery.Stop();
    QVERIFY(RunLpadmin({QStringLiteral("-x"), strLate}));
    const QStringList files = JobFiles().mid(nFilesBefore);
    QCOMPARE(files.size(), blocks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i)
      QCOMPARE(ReadJobFile(files[i]), blocks[i]);
    QCOMPARE(reports.last().at(0).toInt(), int(OUTPUT_REPORT_RECOVERED));
    // The recovery report carries the number of blocks that had waited, here 3.
    QCOMPARE(reports.last().at(1).value<qsizetype>(), blocks.size());
    QCOMPARE(reports.size(), 2);
  }

private:
  // The fixture's queue device, "socket://127.0.0.1:PORT", as lpstat shows it.
  QString DeviceUri() const
  {
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-v"), m_strPrinter});
    if (!lpstat.waitForFinished(30000))
      return QString();
    const QString strOut = QString::fromUtf8(lpstat.readAllStandardOutput()).trimmed();
    // lpstat puts descriptive text before the URI, so everything ahead of the scheme is cut off.
    // No match gives an empty string, which the caller checks.
    const qsizetype nAt = strOut.indexOf(QStringLiteral("socket://"));
    return nAt < 0 ? QString() : strOut.mid(nAt);
  }
  // A scheduler on a loaded machine may drop a connection now and then, so lpadmin is tried again.
  static bool RunLpadmin(const QStringList& args)
  {
    for (int nAttempt = 0; nAttempt < 20; ++nAttempt) {
      QProcess lpadmin;
      const QString strProgram = QStandardPaths::findExecutable(QStringLiteral("lpadmin"));
      // The sbin directories are often not in an ordinary user's PATH, hence the fixed path when
      // the search finds nothing.
      lpadmin.start(strProgram.isEmpty() ? QStringLiteral("/usr/sbin/lpadmin") : strProgram, args);
      // The exit code means something only after a normal exit, so a timeout and a crash are ruled
      // out first.
      if (lpadmin.waitForFinished(30000) && lpadmin.exitStatus() == QProcess::NormalExit &&
          lpadmin.exitCode() == 0)
        return true;
      QTest::qWait(200);
    }
    return false;
  }
  QStringList JobFiles() const
  {
    return m_jobsDir.entryList({QStringLiteral("job-*.bin")}, QDir::Files, QDir::Name);
  }
  QByteArray ReadJobFile(const QString& strName) const
  {
    QFile file(m_jobsDir.filePath(strName));
    // The marker keeps a file that cannot be opened from looking like an empty job.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }
  // Every job of the queue, finished or not, with an id above nAfter.
  QList<CJobInfo> JobsAfter(int nAfter) const
  {
    const QByteArray printer = m_strPrinter.toUtf8();
    cups_job_t* pJobs = nullptr;
    // The 0 asks for the jobs of all users, not just the caller's. On an error the count is -1,
    // the loop does not run and the list comes back empty.
    const int nCount = cupsGetJobs2(CUPS_HTTP_DEFAULT, &pJobs, printer.constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<CJobInfo> jobs;
    for (int i = 0; i < nCount; ++i) {
      if (pJobs[i].id > nAfter)
        jobs.append({pJobs[i].id, QString::fromUtf8(pJobs[i].title), pJobs[i].state});
    }
    cupsFreeJobs(nCount, pJobs);
    return jobs;
  }
  int NewestJobId() const
  {
    // Stays 0 for a queue without jobs. CUPS numbers jobs from 1, so JobsAfter(0) lists them all.
    int nNewest = 0;
    for (const CJobInfo& job : JobsAfter(0))
      nNewest = qMax(nNewest, job.m_nId);
    return nNewest;
  }
  static bool AllCompleted(const QList<CJobInfo>& jobs)
  {
    return std::all_of(jobs.cbegin(), jobs.cend(),
                       [](const CJobInfo& job) { return job.m_nState == IPP_JSTATE_COMPLETED; });
  }
  bool SetPaused(bool bPaused) const
  {
    ipp_t* pRequest = ippNewRequest(bPaused ? IPP_OP_PAUSE_PRINTER : IPP_OP_RESUME_PRINTER);
    const QByteArray uri = "ipp://localhost/printers/" + m_strPrinter.toUtf8();
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    // cupsDoRequest frees the request itself, so only the response is left to delete; ippDelete
    // accepts null when there is none.
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, pRequest, "/admin/"));
    // The successful IPP status codes are the lowest ones and end with this value, so anything
    // above it is a failure.
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
  }

  QString m_strPrinter;
  QDir m_jobsDir;
};

QTEST_GUILESS_MAIN(TestPrinterOutput)
#include "tst_printeroutput.moc"
