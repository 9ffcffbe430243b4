#include "CliProcess.h"
#include "CliSetupFixture.h"
#include "SimBus.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

namespace {

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs wevo-cli with args under a file-size limit of nLimitBytes, as `ulimit -f` would set it.
CCliResult RunCliLimited(const QStringList& args, rlim_t nLimitBytes)
{
  QProcess process;
  process.setChildProcessModifier([nLimitBytes] {
    rlimit limit = {nLimitBytes, nLimitBytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  process.start(CliProgramPath(), args);
  CCliResult result;
  if (!process.waitForStarted(120000))
    return result;
  result.bFinished = process.waitForFinished(120000);
  if (!result.bFinished) {
    process.kill();
    process.waitForFinished();
  }
  result.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

} // namespace

// `run` with outputs that fail: what reaches them, what is reported, and that the program lives.
class tst_CliOutputFaults : public QObject
{
  Q_OBJECT

private slots:
  void init() { QVERIFY(m_dir.isValid()); }
  void fileSizeLimitLeavesNoHalfRecord();

private:
  QString Path(const QString& strName) const { return m_dir.filePath(strName); }

  QTemporaryDir m_dir;
};

// Past the limit the write fails instead of the program dying of SIGXFSZ with half a record
// written.
void tst_CliOutputFaults::fileSizeLimitLeavesNoHalfRecord()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(4));
  QVERIFY(bus.SetLoad(4, 8.25));
  QVERIFY(bus.QueuePrintout(4));

  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 20;
  setup.m_scales = {{4, QStringLiteral("Silo"), 200}};
  setup.m_strLogPath = Path(QStringLiteral("limited.log"));
  const QString strPath = Path(QStringLiteral("limited.rv3"));
  QVERIFY(setup.Write(strPath));
  QFile log(setup.m_strLogPath);
  QVERIFY(log.open(QIODevice::WriteOnly));
  log.write("old\n");
  log.close();

  const CCliResult result = RunCliLimited({"run", strPath, "--for", "2"}, 20);
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 0);
  QCOMPARE(ReadAll(setup.m_strLogPath), QByteArray("old\n"));
}

QTEST_GUILESS_MAIN(tst_CliOutputFaults)
#include "tst_clioutputfaults.moc"
