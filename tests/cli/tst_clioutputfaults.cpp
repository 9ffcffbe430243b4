#include "sim/SimBus.h"
#include "tests/core/output/WriteObstacles.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"
#include "tests/support/SimBusStart.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Keeps the spool files of the runs in the test's own directory.
QProcessEnvironment StateEnvironment(const QString& strStateDir)
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_STATE_HOME"), strStateDir);
  return environment;
}

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QList<QByteArray> Lines(const QByteArray& bytes)
{
  QList<QByteArray> lines = bytes.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// The "output" events among the JSON lines of out, as "report records" texts.
QStringList OutputEvents(const QByteArray& out)
{
  QStringList events;
  for (const QByteArray& line : Lines(out)) {
    const QJsonObject event = QJsonDocument::fromJson(line).object();
    if (event.value("event").toString() == QLatin1String("output"))
      events << event.value("report").toString() + u' ' + QString::number(event.value("records").toInt());
  }
  return events;
}

// Runs wevo-cli with args under a file-size limit of nLimitBytes, as `ulimit -f` would set it,
// with its state in strStateDir.
CCliResult RunCliLimited(const QStringList& args, rlim_t nLimitBytes, const QString& strStateDir)
{
  return RunCli(args, 120000, [&](QProcess& process) {
    process.setProcessEnvironment(StateEnvironment(strStateDir));
    process.setChildProcessModifier([nLimitBytes] {
      rlimit limit = {nLimitBytes, nLimitBytes};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
  });
}

} // namespace

// `run` with outputs that fail: what reaches them, what is reported, and that the program lives.
class tst_CliOutputFaults : public QObject
{
  Q_OBJECT

private slots:
  void init() { QVERIFY(m_dir.isValid()); }
  void fileSizeLimitLeavesNoHalfRecord();
  void readOnlyDirectoryThenWritableLosesNothing();
  void spoolFolderUnwritableEndsWithLossCode();

private:
  QString Path(const QString& strName) const { return m_dir.filePath(strName); }

  QTemporaryDir m_dir;
};

// Past the limit the write fails instead of the program dying of SIGXFSZ with half a record
// written.
void tst_CliOutputFaults::fileSizeLimitLeavesNoHalfRecord()
{
  CSimBus bus;
  QVERIFY(CSimBusStart::Start(bus, 4, 8.25));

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

  const CCliResult result =
      RunCliLimited({"run", strPath, "--events", "--for", "2"}, 20, Path(QStringLiteral("state")));
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 3);
  QCOMPARE(ReadAll(setup.m_strLogPath), QByteArray("old\n"));
  // The limit holds for the spool file too, so the record cannot be kept: said, with where and
  // why, not lost silently.
  const QList<QByteArray> err = Lines(result.err);
  QCOMPARE(err.size(), 2);
  QVERIFY2(err.first().startsWith("Output Log failed: " + QFile::encodeName(setup.m_strLogPath) +
                                  ": File too large (1 waiting); records of Log cannot be kept: " +
                                  QFile::encodeName(Path(QStringLiteral("state/wevo/spool/")))),
           err.first().constData());
  QVERIFY2(err.first().endsWith(".spool: File too large."), err.first().constData());
  QCOMPARE(err.last(), QByteArray("Output Log: records lost: 1."));
  QCOMPARE(OutputEvents(result.out), (QStringList{"failed 1", "lost 1"}));
}

// A log directory that turns read-only during a run and writable again: every record reaches the
// log once and in order, and the outage is reported once, on stderr and as events.
void tst_CliOutputFaults::readOnlyDirectoryThenWritableLosesNothing()
{
  const QString strLogDir = Path(QStringLiteral("logs"));
  QVERIFY(QDir().mkpath(strLogDir));
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(4));
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 20;
  setup.m_scales = {{4, QStringLiteral("Silo"), 100}};
  setup.m_strLogPath = strLogDir + QStringLiteral("/weights.log");
  const QString strPath = Path(QStringLiteral("outage.rv3"));
  QVERIFY(setup.Write(strPath));

  CReadOnlyDirectory readOnly(strLogDir);
  if (!readOnly.IsSet())
    QSKIP("the directory cannot be made read-only here");
  QProcess process;
  process.setProcessEnvironment(StateEnvironment(Path(QStringLiteral("state"))));
  QByteArray out;
  connect(&process, &QProcess::readyReadStandardOutput, this,
          [&] { out += process.readAllStandardOutput(); });
  process.start(CliProgramPath(), {"run", strPath, "--events"});
  QVERIFY(process.waitForStarted());
  // Each weighing has a weight of its own, so the log shows their order.
  const auto weigh = [&bus](int nIndex) { return bus.SetLoad(4, 10.0 + nIndex) && bus.QueuePrintout(4); };
  for (int n = 0; n < 3; ++n)
    QVERIFY(weigh(n));
  QTRY_VERIFY_WITH_TIMEOUT(OutputEvents(out).contains(QStringLiteral("failed 1")) ||
                               OutputEvents(out).contains(QStringLiteral("failed 2")) ||
                               OutputEvents(out).contains(QStringLiteral("failed 3")),
                           60000);
  readOnly.Lift();
  for (int n = 3; n < 5; ++n)
    QVERIFY(weigh(n));
  QTRY_COMPARE_WITH_TIMEOUT(Lines(ReadAll(setup.m_strLogPath)).size(), 5, 60000);
  QTRY_VERIFY_WITH_TIMEOUT(OutputEvents(out).size() == 2, 60000);
  process.terminate();
  QVERIFY(process.waitForFinished(60000));
  out += process.readAllStandardOutput();
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 0);

  const QList<QByteArray> log = Lines(ReadAll(setup.m_strLogPath));
  QCOMPARE(log.size(), 5);
  for (int n = 0; n < 5; ++n) {
    const QList<QByteArray> fields = log[n].trimmed().split(';');
    QVERIFY2(fields.size() > 3, log[n].constData());
    QCOMPARE(fields[3].toDouble(), 10.0 + n);
  }
  const QStringList events = OutputEvents(out);
  QCOMPARE(events.size(), 2);
  QVERIFY(events.first().startsWith(QStringLiteral("failed ")));
  QVERIFY(events.last().startsWith(QStringLiteral("recovered ")));
  const QList<QByteArray> err = Lines(process.readAllStandardError());
  QCOMPARE(err.size(), 2);
  QVERIFY(err.first().startsWith("Output Log failed"));
  QVERIFY(err.last().startsWith("Output Log works again; kept records written: "));
}

// With the spool's folder closed to it, a failing output says at once that its records cannot be
// kept, where and why; stopping counts every one of them lost and the exit code says so.
void tst_CliOutputFaults::spoolFolderUnwritableEndsWithLossCode()
{
  const QString strState = Path(QStringLiteral("state"));
  const QString strSpool = strState + QStringLiteral("/wevo/spool");
  QVERIFY(QDir().mkpath(strSpool));
  CReadOnlyDirectory readOnly(strSpool);
  if (!readOnly.IsSet())
    QSKIP("the spool folder cannot be made read-only here");
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(4));
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 20;
  setup.m_scales = {{4, QStringLiteral("Silo"), 100}};
  setup.m_strLogPath = Path(QStringLiteral("no/such/folder/plant.csv"));
  const QString strPath = Path(QStringLiteral("unkept.rv3"));
  QVERIFY(setup.Write(strPath));

  QProcess process;
  process.setProcessEnvironment(StateEnvironment(strState));
  QByteArray out;
  QByteArray err;
  connect(&process, &QProcess::readyReadStandardOutput, this,
          [&] { out += process.readAllStandardOutput(); });
  connect(&process, &QProcess::readyReadStandardError, this, [&] { err += process.readAllStandardError(); });
  process.start(CliProgramPath(), {"run", strPath, "--events"});
  QVERIFY(process.waitForStarted());
  const auto readings = [&out] { return out.count("\"event\":\"reading\""); };
  for (int n = 0; n < 3; ++n) {
    QVERIFY(bus.SetLoad(4, 10.0 + n) && bus.QueuePrintout(4));
    QTRY_COMPARE_WITH_TIMEOUT(readings(), n + 1, 60000);
  }
  QTRY_VERIFY_WITH_TIMEOUT(err.contains("Output Log failed"), 60000);
  process.terminate();
  QVERIFY(process.waitForFinished(60000));
  err += process.readAllStandardError();
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 3);

  const QList<QByteArray> lines = Lines(err);
  QCOMPARE(lines.size(), 2);
  const QByteArray strWhy = qt_error_string(::geteuid() == 0 ? EROFS : EACCES).toUtf8();
  QVERIFY2(lines.first().startsWith("Output Log failed: " + QFile::encodeName(setup.m_strLogPath) +
                                    ": No such file or directory ("),
           lines.first().constData());
  QVERIFY2(lines.first().endsWith(" waiting); records of Log cannot be kept: " + QFile::encodeName(strSpool) +
                                  ": " + strWhy + "."),
           lines.first().constData());
  QCOMPARE(lines.last(), QByteArray("Output Log: records lost: 3."));
}

QTEST_GUILESS_MAIN(tst_CliOutputFaults)
#include "tst_clioutputfaults.moc"
