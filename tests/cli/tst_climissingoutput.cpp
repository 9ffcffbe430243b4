#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray WARNING =
    "Measurement Log book writes to Log, which this set-up does not have: its records go nowhere\n";

} // namespace

// A measurement that names an output the set-up lacks: `set` refuses to make one, `load` and
// `run` take a file that holds one (old files may) and say so once at the start.
class tst_CliMissingOutput : public QObject
{
  Q_OBJECT

private slots:
  void init();
  void setRefuses_data();
  void setRefuses();
  void loadWarns();
  void runWarns();

private:
  CCliResult Set(const QStringList& args) { return RunCli(QStringList{"set", m_strPath} + args); }

  QTemporaryDir m_dir;
  QString m_strPath;
};

// A set-up whose Weighing log writes to Log, an output since removed.
void tst_CliMissingOutput::init()
{
  QVERIFY(m_dir.isValid());
  m_strPath = m_dir.filePath(QStringLiteral("plant.rv3"));
  QFile::remove(m_strPath);
  QCOMPARE(RunCli({"new", m_strPath, "--port", "/dev/ttyUSB0"}).nExit, 0);
  QCOMPARE(Set({"output", "Log", "--file", m_dir.filePath("w.log")}).nExit, 0);
  QCOMPARE(Set({"measurement", "Log book", "--leader", "Weighing log", "--set", "output=Log"}).nExit, 0);
  QCOMPARE(Set({"output", "Log", "--remove"}).nExit, 0);
}

void tst_CliMissingOutput::setRefuses_data()
{
  QTest::addColumn<QStringList>("outputs"); // display outputs made first
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QByteArray>("error");

  QTest::newRow("no outputs at all") << QStringList{}
                                     << QStringList{"measurement", "Log book", "--set", "output=Nope"}
                                     << QByteArray(
                                            "Measurement Log book cannot write to Nope: this set-up has no "
                                            "outputs.\n");
  QTest::newRow("the outputs listed")
      << QStringList{"Screen", "Archive"} << QStringList{"measurement", "Log book", "--set", "output=Nope"}
      << QByteArray(
             "Measurement Log book cannot write to Nope: this set-up has no output of that name (it has: "
             "Archive, Screen).\n");
  QTest::newRow("letter case counts")
      << QStringList{"Screen"} << QStringList{"measurement", "Log book", "--set", "output=screen"}
      << QByteArray("Measurement Log book cannot write to screen: this set-up has no output of that name (it "
                    "has: Screen).\n");
  QTest::newRow("a new measurement")
      << QStringList{"Screen"}
      << QStringList{"measurement", "Second", "--leader", "Weighing log", "--set", "output=Nope"}
      << QByteArray(
             "Measurement Second cannot write to Nope: this set-up has no output of that name (it has: "
             "Screen).\n");
  // Another setting of a measurement whose output has gone leaves it nowhere still.
  QTest::newRow("output already gone")
      << QStringList{} << QStringList{"measurement", "Log book", "--set", "separator=,"}
      << QByteArray("Measurement Log book cannot write to Log: this set-up has no "
                    "outputs.\n");
}

void tst_CliMissingOutput::setRefuses()
{
  QFETCH(QStringList, outputs);
  QFETCH(QStringList, args);
  QFETCH(QByteArray, error);

  for (const QString& strOutput : outputs)
    QCOMPARE(Set({"output", strOutput, "--display", strOutput}).nExit, 0);
  const QByteArray before = ReadAll(m_strPath);
  const CCliResult result = Set(args);
  QCOMPARE(result.nExit, 1);
  QCOMPARE(result.err, error);
  QCOMPARE(ReadAll(m_strPath), before);

  // Naming one that exists is taken.
  QCOMPARE(Set({"output", "Log", "--file", m_dir.filePath("w.log")}).nExit, 0);
  QCOMPARE(Set({"measurement", "Log book", "--set", "output=Log"}).nExit, 0);
}

void tst_CliMissingOutput::loadWarns()
{
  const CCliResult dumped = RunCli({"dump", m_strPath});
  QCOMPARE(dumped.nExit, 0);
  const QString strJson = m_dir.filePath(QStringLiteral("plant.json"));
  {
    QFile json(strJson);
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(dumped.out);
  }
  const QString strLoaded = m_dir.filePath(QStringLiteral("loaded.rv3"));
  const CCliResult result = RunCli({"load", strJson, strLoaded});
  QCOMPARE(result.nExit, 0);
  QCOMPARE(result.err, WARNING);
  QCOMPARE(ReadAll(strLoaded), ReadAll(m_strPath));
}

void tst_CliMissingOutput::runWarns()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QCOMPARE(Set({"line", "--port", bus.SlavePath()}).nExit, 0);
  const CCliResult result = RunCli({"run", m_strPath, "--for", "0.2"});
  QVERIFY2(result.nExit == 0, result.err.constData());
  QVERIFY2(result.err.startsWith(WARNING), result.err.constData());
  QCOMPARE(result.err.count(WARNING), 1);
}

QTEST_GUILESS_MAIN(tst_CliMissingOutput)
#include "tst_climissingoutput.moc"
