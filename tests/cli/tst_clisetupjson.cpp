/*
 * Checks that a set-up survives the way from binary file to JSON text and back, and that `load`
 * turns down faulty text. In roundTrip a maker function writes the original, `dump` turns it into
 * text, `load` reads that from standard input, and the two files are compared; the other tests
 * start from text. All of these dump and load calls go through Cli, which gives the child the
 * environment that initTestCase prepares once, since the test leader 7001 is found through it.
 * Files are reused from row to row in one temporary directory, so roundTrip and badJson delete
 * their target first.
 */
#include "core/doc/Archive.h"
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"
#include "tests/support/FullSetup.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

using CSetupMaker = std::function<bool(const QString& strPath)>;

// A file that cannot be opened gives a marker text instead of an empty array, so a failed
// comparison tells it from an empty file.
QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every kind of object with values away from the defaults, as the desktop program stores them,
// the line stored on-line, a measurement of a leader that offers no settings by name and one of
// a leader that does.
bool WriteEverything(const QString& strPath)
{
  // Loads the test leader, number 7001, and the leaders of the program's own directory, among them
  // the weighing log, number 1.
  CWevoDoc doc(
      {QStringLiteral(WEVO_TEST_LEADER_DIR "/testleader.mlp"), QStringLiteral(WEVO_BIN_DIR "/*.mlp")});
  CFullSetup::Fill(doc);
  doc.GetLine().SetStoredOnline(true);

  const CMeasLeaderRegistry& leaders = doc.GetLeaders();
  // CreateInstance can give null, for instance when a leader was not found; the row then fails in
  // its maker and not with a crash.
  CMeasurement* pOpaque = leaders.CreateInstance(7001);
  CMeasurement* pLog = leaders.CreateInstance(1);
  if (!pOpaque || !pLog)
    return false;
  // The measurements get their values by loading them: the bytes are stored into this buffer and
  // read back through Serialize, which needs no access to the leaders' own classes.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  {
    CArchive store(&buffer, ARCHIVE_STORE);
    // The order is fixed by the readers: pOpaque takes the first three values and pLog the next
    // three. The width counts too, so the number is given as quint32.
    store << QStringLiteral("counter") << quint32(12345) << QStringLiteral("Test & leader");
    store << QStringLiteral("Log book") << QStringLiteral("Log") << QString();
  }
  // Storing leaves the position at the end, so it is set back before loading. The block above has
  // already ended the storing archive by then.
  buffer.seek(0);
  CArchive load(&buffer, ARCHIVE_LOAD);
  pOpaque->Serialize(load);
  // Must come after pOpaque, since both read on from the same archive position.
  pLog->Serialize(load);
  doc.GetMeasurements().Add(pOpaque);
  doc.GetMeasurements().Add(pLog);
  return doc.OnSaveDocument(strPath);
}

} // namespace

// The text form of set-ups: `dump` then `load` gives back the very bytes, and a faulty text is
// refused with a message naming its line and field, writing nothing.
class tst_CliSetupJson : public QObject
{
  Q_OBJECT

private slots:
  // Runs once before the first test, unlike init, which would write the configuration again for
  // each row.
  void initTestCase();
  void roundTrip_data();
  void roundTrip();
  void handWrittenSetupRuns();
  void badJson_data();
  void badJson();

private:
  // Stands in for RunCli where the child has to see m_env or be given standard input.
  CCliResult Cli(const QStringList& args, const QByteArray& input = QByteArray()) const;
  QString Path(const QString& strName) const { return m_dir.filePath(strName); }

  QTemporaryDir m_dir;
  QProcessEnvironment m_env;
};

void tst_CliSetupJson::initTestCase()
{
  QVERIFY(m_dir.isValid());
  // The test leader is found through the base directory setting, in a configuration of our own; the
  // filter takes it and the weighing log, and leaves out its twin with the same number.
  QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("config/Brelix")));
  // The directory is made first because opening a file for writing does not create its parents.
  QFile settings(Path(QStringLiteral("config/Brelix/Wevo.conf")));
  QVERIFY(settings.open(QIODevice::WriteOnly));
  settings.write("[General]\nBaseDir=" WEVO_TEST_LEADER_DIR "\n[Plugins]\nMeasLeaderFilter=[tw]e*.mlp\n");
  settings.close();
  // Starts from the full environment and changes one variable, so that paths and library settings
  // the child may need stay in place.
  m_env = QProcessEnvironment::systemEnvironment();
  // Programs that follow the XDG rules look for their settings below this directory, which also
  // keeps the user's own configuration out of the test.
  m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
}

CCliResult tst_CliSetupJson::Cli(const QStringList& args, const QByteArray& input) const
{
  QProcess process;
  process.setProcessEnvironment(m_env);
  process.start(CliProgramPath(), args);
  CCliResult result;
  // A program that cannot be started gives the untouched default result.
  if (!process.waitForStarted())
    return result;
  process.write(input);
  // Tells the child that the input has ended. Without it `load -` would go on waiting for more
  // text; Qt closes the channel once the pending bytes are written.
  process.closeWriteChannel();
  // Waiting also moves data through the pipes in both directions, so texts of several hundred
  // thousand bytes, as in badJson, do not stall. The limit is two minutes.
  result.bFinished = process.waitForFinished(120000);
  // A crash has no meaningful exit code and is reported as -1, which matches neither the 0 nor the
  // 1 that the tests expect.
  result.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

void tst_CliSetupJson::roundTrip_data()
{
  // The lambdas are wrapped in CSetupMaker in each row because Qt Test checks the type of the
  // value against that of the column at run time.
  QTest::addColumn<CSetupMaker>("make");

  QTest::newRow("new, defaults") << CSetupMaker([](const QString& strPath) {
    return RunCli({QStringLiteral("new"), strPath, QStringLiteral("--force")}).nExit == 0;
  });
  // Each line option has a value other than its default, so a field lost on the way through the
  // text changes the bytes.
  QTest::newRow("new, every line option") << CSetupMaker([](const QString& strPath) {
    return RunCli({"new", strPath, "--force", "--port", "/dev/ttyUSB0", "--baud", "38400", "--parity", "odd",
                   "--reply-timeout", "20", "--eol-delay", "10", "--online"})
               .nExit == 0;
  });
  QTest::newRow("run fixture: scales, file and display outputs, two logs")
      << CSetupMaker([](const QString& strPath) {
           CRunSetup setup;
           setup.m_strPort = QStringLiteral("/dev/pts/9");
           // A scale is given as address, name and refresh time in milliseconds; 500 is the
           // default time and 1000 is not.
           setup.m_scales = {{5, QStringLiteral("Intake"), 500}, {12, QStringLiteral("Dock"), 1000}};
           setup.m_strLogPath = QStringLiteral("/var/log/wevo/weights.log");
           setup.m_bDisplay = true;
           setup.m_strSerialOutputPort = QStringLiteral("/dev/ttyS1");
           return setup.Write(strPath);
         });
  // Includes a measurement whose leader offers no settings by name, so its content has to travel
  // through the text as raw bytes.
  QTest::newRow("every kind, odd codes, opaque leader") << CSetupMaker(WriteEverything);
  QTest::newRow("display flag neither 0 nor 1, stop bits without a name")
      << CSetupMaker([](const QString& strPath) {
           CWevoDoc doc({});
           auto* pDisplay = new CDisplayOutput;
           pDisplay->m_strName = QStringLiteral("Screen");
           // The flag is stored as an integer. Written as true or false, -7 would come back as
           // another number and the files would differ, so the text has to carry the value itself.
           pDisplay->m_bAutoClear = -7;
           doc.GetOutputs().Add(pDisplay);
           auto* pSerial = new CSerialOutput;
           pSerial->m_strName = QStringLiteral("Remote");
           // Stop bits are a one-byte code; 200 fits but has no name such as "1.5", so the text
           // needs another form for it.
           pSerial->m_nStopBits = 200;
           doc.GetOutputs().Add(pSerial);
           return doc.OnSaveDocument(strPath);
         });
}

void tst_CliSetupJson::roundTrip()
{
  QFETCH(CSetupMaker, make);
  const QString strOriginal = Path(QStringLiteral("original.rv3"));
  const QString strBack = Path(QStringLiteral("back.rv3"));
  // Removes the copy made by the row before, so that the comparison cannot be satisfied by an old
  // file.
  QFile::remove(strBack);
  QVERIFY(make(strOriginal));

  const CCliResult dumped = Cli({QStringLiteral("dump"), strOriginal});
  QCOMPARE(dumped.nExit, 0);
  QVERIFY2(dumped.err.isEmpty(), dumped.err.constData());
  // The dash makes `load` read standard input; the text goes in exactly as `dump` printed it.
  const CCliResult loaded = Cli({QStringLiteral("load"), QStringLiteral("-"), strBack}, dumped.out);
  QVERIFY2(loaded.nExit == 0, loaded.err.constData());
  // Compares the raw bytes, which is stricter than comparing two dumps: a difference that the text
  // form does not show would still fail.
  QCOMPARE(ReadAll(strBack), ReadAll(strOriginal));

  // The text itself is stable: dumping the copy prints it again.
  QCOMPARE(Cli({QStringLiteral("dump"), strBack}).out, dumped.out);
}

// Loads a short text and reads the resulting file with the core classes, to check both the values
// given and the defaults filled in for the rest.
void tst_CliSetupJson::handWrittenSetupRuns()
{
  // Only what differs from a fresh set-up is written; names stand for codes.
  const QByteArray text = R"({
    "line": {"port": "/dev/ttyUSB1", "baud": 19200, "parity": "even", "online": true},
    "scales": [{"address": 3, "name": "Silo"}, {"address": 4, "flags": ["configured"], "refreshMs": 2000}],
    "outputs": [{"name": "Log", "type": "file", "file": "/tmp/w.log"},
                {"name": "Out", "type": "serial", "port": "/dev/ttyS4", "stopBits": "2", "parity": "odd"}],
    "measurements": [{"name": "Log book", "leaderName": "weighing log", "settings": {"output": "Log"}},
                     {"name": "Count", "leader": 7001}]
  })";
  const QString strPath = Path(QStringLiteral("hand.rv3"));
  const CCliResult loaded = Cli({QStringLiteral("load"), QStringLiteral("-"), strPath}, text);
  QVERIFY2(loaded.nExit == 0, loaded.err.constData());

  // Both leaders used in the text must be known here too, otherwise the measurements could not be
  // read back.
  CWevoDoc doc(
      {QStringLiteral(WEVO_TEST_LEADER_DIR "/testleader.mlp"), QStringLiteral(WEVO_BIN_DIR "/*.mlp")});
  QFile file(strPath);
  QVERIFY(file.open(QIODevice::ReadOnly));
  CArchive ar(&file, ARCHIVE_LOAD, strPath);
  // Reads straight from the archive rather than through OnOpenDocument.
  doc.Serialize(ar);
  QCOMPARE(doc.GetLine().GetPortName(), QStringLiteral("/dev/ttyUSB1"));
  QCOMPARE(doc.GetLine().GetBaudRate(), 19200u);
  // The text names no data bits; 7 follows from the even parity.
  QCOMPARE(doc.GetLine().GetDataBits(), quint8(7));
  QVERIFY(doc.GetLine().IsOnline());
  // Not given in the text, so the default of a fresh set-up stands.
  QCOMPARE(doc.GetLine().GetReplyTimeout(), 50u);
  // A listed scale is configured and shown unless its flags say otherwise.
  QCOMPARE(doc.GetScale(3)->m_nFlags, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY);
  QCOMPARE(doc.GetScale(3)->m_nRefreshMs, 500u);
  // Flags that are given replace the usual pair instead of adding to it, so this scale is
  // configured but not shown.
  QCOMPARE(doc.GetScale(4)->m_nFlags, SCALE_CONFIGURED);
  // A scale that is not listed stays a free record.
  QCOMPARE(doc.GetScale(5)->m_nFlags, 0u);
  // The cast checks nothing itself. The next line has to confirm that the output exists and is
  // serial before its serial fields are read.
  auto* pOut = static_cast<CSerialOutput*>(doc.GetOutputs().Find(QStringLiteral("Out")));
  QVERIFY(pOut && pOut->GetType() == OUTPUT_TYPE_SERIAL);
  // The text "2" is stored as code 2, and "odd" below as code 1.
  QCOMPARE(pOut->m_nStopBits, quint8(2));
  QCOMPARE(pOut->m_nParity, quint8(1));
  QCOMPARE(pOut->m_nBaudRate, 9600u);
  // The text spells the leader "weighing log" in small letters, so finding this measurement shows
  // that case does not matter in leader names.
  QVERIFY(doc.GetMeasurements().Find(QStringLiteral("Log book")));
  QCOMPARE(doc.GetMeasurements().Find(QStringLiteral("Count"))->GetLeaderId(), quint16(7001));
}

// A message gives the source, the line, the path of the field and the cause. List positions in the
// path count from 0, while lines count from 1. Several rows break the text over lines to prove
// that the line belongs to the field at fault and not to the start of the text.
void tst_CliSetupJson::badJson_data()
{
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QString>("strError");

  QTest::newRow("syntax") << QByteArray("{\n  \"line\": {\n    \"port\": \"COM2\"\n    \"baud\": 300\n  }\n}")
                          << "standard input:4: not valid JSON";
  QTest::newRow("not an object") << QByteArray("[1, 2]") << "standard input:1: expected an object";
  QTest::newRow("unknown member") << QByteArray("{\n\"lines\": {}\n}")
                                  << "standard input:2: lines: unknown field (known here: format, version,";
  QTest::newRow("newer version") << QByteArray("{\"version\": 2}") << "version: version 2 is not known";
  QTest::newRow("baud as text")
      << QByteArray("{\"line\": {\n\"baud\": \"fast\"}}")
      << "standard input:2: line.baud: expected a whole number from 0 to 4294967295";
  QTest::newRow("parity name") << QByteArray("{\"line\": {\"parity\": \"mark\"}}")
                               << "line.parity: expected none, odd or even";
  QTest::newRow("address 0") << QByteArray("{\"scales\": [\n{\"name\": \"A\"},\n{\"address\": 0}]}")
                             << "standard input:2: scales[0].address: missing";
  QTest::newRow("address 100") << QByteArray("{\"scales\": [\n{\"address\": 100}]}")
                               << "standard input:2: scales[0].address: expected a whole number from 1 to 99";
  // The line and the index are those of the second entry, the one that repeats the address.
  QTest::newRow("address twice") << QByteArray("{\"scales\": [{\"address\": 7},\n{\"address\": 7}]}")
                                 << "standard input:2: scales[1].address: address 7 is listed twice";
  QTest::newRow("flag name") << QByteArray("{\"scales\": [{\"address\": 7, \"flags\": [\"visible\"]}]}")
                             << "scales[0].flags[0]: expected configured, detected or show";
  QTest::newRow("frame") << QByteArray("{\"scales\": [{\"address\": 7, \"frame\": [1]}]}")
                         << "scales[0].frame: expected two whole numbers";
  QTest::newRow("output kind") << QByteArray("{\"outputs\": [{\"name\": \"A\", \"type\": \"fax\"}]}")
                               << "outputs[0].type: expected file, serial, printer or display";
  // Which fields are known depends on the type: "port" would be right for a serial output but not
  // for a file.
  QTest::newRow("member of another kind")
      << QByteArray("{\"outputs\": [{\"name\": \"A\", \"type\": \"file\",\n \"port\": \"COM2\"}]}")
      << "standard input:2: outputs[0].port: unknown field (known here: name, type, file)";
  // The data bits are held in one byte, so 300 is refused instead of being cut down to 44.
  QTest::newRow("serial data bits")
      << QByteArray("{\"outputs\": [{\"name\": \"A\", \"type\": \"serial\", \"dataBits\": 300}]}")
      << "outputs[0].dataBits: expected a whole number from 0 to 255";
  QTest::newRow("serial stop bits") << QByteArray("{\"outputs\": [{\"name\": \"A\", \"type\": \"serial\", "
                                                  "\"stopBits\": \"3\"}]}")
                                    << "outputs[0].stopBits: expected 1, 1.5 or 2";
  QTest::newRow("display auto clear as text")
      << QByteArray("{\"outputs\": [{\"name\": \"A\", \"type\": \"display\", \"autoClear\": \"yes\"}]}")
      << "outputs[0].autoClear: expected a whole number from -2147483648 to 2147483647";
  // The second element has the digits of a number but is a text; the path points to that element
  // and not to the whole list.
  QTest::newRow("display position")
      << QByteArray("{\"outputs\": [{\"name\": \"A\", \"type\": \"display\", \"position\": [1, \"2\"]}]}")
      << "outputs[0].position[1]: expected a whole number";
  QTest::newRow("printer name as number")
      << QByteArray("{\"outputs\": [{\"name\": \"A\", \"type\": \"printer\", \"printer\": 5}]}")
      << "outputs[0].printer: expected a text in quotes";
  QTest::newRow("output name twice")
      << QByteArray("{\"outputs\": [{\"name\": \"A\", \"type\": \"file\"},\n{\"name\": \"A\", \"type\": "
                    "\"printer\"}]}")
      << "standard input:2: outputs[1].name: Error: an output with the given name already exists.";
  QTest::newRow("unknown leader number")
      << QByteArray("{\"measurements\": [{\"name\": \"M\", \"leader\": 4242}]}")
      << "measurements[0].leader: The measurement leader [4242] is unknown.";
  QTest::newRow("unknown leader name")
      << QByteArray("{\"measurements\": [{\"name\": \"M\", \"leaderName\": \"Scale log\"}]}")
      << "measurements[0].leaderName: Unknown measurement leader: \"Scale log\" (found: ";
  // The two measurements have different leaders, so names must be unique across all leaders and
  // not just within one.
  QTest::newRow("measurement name twice")
      << QByteArray(
             "{\"measurements\": [{\"name\": \"M\", \"leader\": 1}, {\"name\": \"M\", \"leader\": 7001}]}")
      << "measurements[1].name: Error: a measurement with the given name already exists.";
  QTest::newRow("unknown setting")
      << QByteArray("{\"measurements\": [{\"name\": \"M\", \"leader\": 1,\n\"settings\": {\n\"delimiter\": "
                    "\",\"}}]}")
      << "standard input:3: measurements[0].settings.delimiter: Unknown setting: delimiter";
  // Even an empty settings object is refused, because this leader has none to offer.
  QTest::newRow("settings of a leader without them")
      << QByteArray("{\"measurements\": [{\"name\": \"M\", \"leader\": 7001, \"settings\": {}}]}")
      << "measurements[0].settings: the leader \"Test & leader\" offers no settings by name";
  QTest::newRow("data not base64")
      << QByteArray("{\"measurements\": [{\"name\": \"M\", \"leader\": 7001, \"data\": \"*\"}]}")
      << "measurements[0].data: expected the stored bytes as base64 text";
  // A parser keeps the last of two equal keys without a word, so they are refused with both lines.
  QTest::newRow("duplicate key in the line")
      << QByteArray("{\n\"line\": {\"baud\": 9600,\n  \"baud\": 19200}}")
      << "standard input:3: line.baud: given a second time (first on line 2); each member stands once";
  QTest::newRow("duplicate key at the top")
      << QByteArray("{\"version\": 1,\n\"format\": \"wevo-setup\",\n\"version\": 1}")
      << "standard input:3: version: given a second time (first on line 1)";
  QTest::newRow("duplicate key in a list's object")
      << QByteArray("{\"outputs\": [{\"name\": \"A\", \"type\": \"file\"},\n{\"name\": \"B\",\n\"type\": "
                    "\"file\", \"name\": \"C\"}]}")
      << "standard input:3: outputs[1].name: given a second time (first on line 2)";
  QTest::newRow("duplicate setting")
      << QByteArray("{\"measurements\": [{\"name\": \"M\", \"leader\": 1, \"settings\": {\n\"output\": "
                    "\"Log\",\n\"output\": \"Nope\"}}]}")
      << "standard input:3: measurements[0].settings.output: given a second time (first on line 2)";
  QTest::newRow("duplicate key written with an escape")
      << QByteArray("{\"line\": {\"baud\": 9600,\n\"ba\\u0075d\": 300}}")
      << "standard input:2: line.baud: given a second time (first on line 1)";
  // Above the limit but still counted: the message gives the length of 70000.
  QTest::newRow("name longer than any field")
      << QByteArray("{\"scales\": [{\"address\": 7, \"name\": \"" + QByteArray(70000, 'n') + "\"}]}")
      << "standard input:1: scales[0].name: a text of 70000 characters, longer than any field can use (at "
         "most "
         "65533)";
  // For a text this long the message leaves the length out, so this row expects other words than
  // the one before.
  QTest::newRow("name far longer than any field")
      << QByteArray("{\"scales\": [{\"address\": 7,\n\"name\": \"" + QByteArray(400000, 'n') + "\"}]}")
      << "standard input:2: scales[0].name: a text longer than any field can use (at most 65533 characters)";
  // The slash and 65533 letters make 65534 characters, one more than the limit.
  QTest::newRow("log path longer than any field")
      << QByteArray("{\"outputs\": [{\"name\": \"A\", \"type\": \"file\",\n\"file\": \"/" +
                    QByteArray(65533, 'p') + "\"}]}")
      << "standard input:2: outputs[0].file: a text of 65534 characters";
  // Proper base64, unlike the asterisk in the earlier row, but it holds just two bytes. It passes
  // the decoding and is refused when the leader reads its data.
  QTest::newRow("data cut short")
      << QByteArray("{\"measurements\": [{\"name\": \"M\", \"leader\": 7001, \"data\": \"AU0=\"}]}")
      << "measurements[0].data: the stored bytes end early or are damaged";
}

void tst_CliSetupJson::badJson()
{
  QFETCH(QByteArray, text);
  QFETCH(QString, strError);
  const QString strPath = Path(QStringLiteral("refused.rv3"));
  // Without this, a file from an earlier row could be taken for one written by this call.
  QFile::remove(strPath);

  const CCliResult result = Cli({QStringLiteral("load"), QStringLiteral("-"), strPath}, text);
  QCOMPARE(result.nExit, 1);
  QCOMPARE(result.err.count('\n'), 1);
  // The rows give just a part of the message, so the test also holds where the rest depends on the
  // leaders that were found.
  QVERIFY2(result.err.contains(strError.toUtf8()), result.err.constData());
  // The text is checked in full before the target is created, so a refusal leaves no half-written
  // set-up behind.
  QVERIFY(!QFile::exists(strPath));
}

QTEST_GUILESS_MAIN(tst_CliSetupJson)
#include "tst_clisetupjson.moc"
