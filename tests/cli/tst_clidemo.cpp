#include "tests/support/CliProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

// `demo`: simulated indicators run through a demo set-up, their records printed and logged.
class tst_CliDemo : public QObject
{
  Q_OBJECT

private slots:
  void showsAndLogsRecords();
};

void tst_CliDemo::showsAndLogsRecords()
{
  QProcess process;
  process.start(CliProgramPath(), {"demo"});
  QVERIFY(process.waitForStarted());
  QByteArray out;
  // A record line: time, two-digit address, name, then gross, tare and net with their units.
  const QRegularExpression record(
      QStringLiteral(R"(^\d\d:\d\d:\d\d  (\d\d) (.+?) +gross +(\S+) (\S+) +tare .* net +\S+ \S+$)"));
  auto recordLines = [&] {
    QStringList lines;
    for (const QString& strLine : QString::fromUtf8(out).split('\n')) {
      if (record.match(strLine).hasMatch())
        lines.append(strLine);
    }
    return lines;
  };
  QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput(), recordLines().size() >= 2), 60000);
  process.terminate();
  QVERIFY(process.waitForFinished(60000));
  out += process.readAllStandardOutput();
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 0);

  const QStringList lines = QString::fromUtf8(out).split('\n');
  QVERIFY(lines.size() > 2);
  QVERIFY2(lines[0].startsWith("Simulated bus on /dev/pts/") && lines[0].contains("with 4 indicators"),
           qPrintable(lines[0]));
  QVERIFY2(lines[1].startsWith("Weighing log: "), qPrintable(lines[1]));
  const QString strLogPath = lines[1].mid(QStringLiteral("Weighing log: ").size());

  // Every record shown is a line of the log, in the same order, with the same scale and gross.
  QFile log(strLogPath);
  QVERIFY(log.open(QIODevice::ReadOnly));
  const QList<QByteArray> logLines = log.readAll().trimmed().split('\n');
  const QStringList shown = recordLines();
  QCOMPARE(logLines.size(), shown.size());
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const QRegularExpressionMatch match = record.match(shown[i]);
    const QList<QByteArray> fields = logLines[i].trimmed().split(';');
    QCOMPARE(fields.size(), 9);
    QCOMPARE(QString::fromUtf8(fields[1]), match.captured(1));
    QCOMPARE(QString::fromUtf8(fields[2]), match.captured(2));
    QCOMPARE(QString::fromUtf8(fields[3]), match.captured(3));
    QCOMPARE(QString::fromUtf8(fields[4]), match.captured(4));
  }
  QVERIFY(QDir(QFileInfo(strLogPath).absolutePath()).removeRecursively());
}

QTEST_GUILESS_MAIN(tst_CliDemo)
#include "tst_clidemo.moc"
