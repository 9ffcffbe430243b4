/*
 * Edits a set-up file through the program's `set` command and checks the result from outside, by
 * reading the file's bytes or by having `dump` print it as JSON. Before each test and data row,
 * init builds the same small set-up with one scale, one output and one measurement, and the
 * expected indexes and kept values rest on it. Accepted edits are compared at one path of the dump
 * through At, while refused ones must leave the file byte for byte as it was.
 */
#include "tests/support/CliProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The value at a path of keys and indexes ("outputs/1/baud") in a dumped set-up; undefined when
// there is none.
QJsonValue At(const QByteArray& dumped, const QString& strPath)
{
  QJsonValue value = QJsonDocument::fromJson(dumped).object();
  // For "outputs/1/baud" the steps are the object's "outputs", element 1 of that array, then its
  // "baud". A step that reads as a number is taken as an index, so a key made only of digits
  // cannot be reached. A step into the wrong type or past the end gives undefined, which equals
  // none of the expected values.
  for (const QString& strStep : strPath.split(QLatin1Char('/'))) {
    bool bIndex = false;
    const int nIndex = strStep.toInt(&bIndex);
    value = bIndex ? value.toArray().at(nIndex) : value.toObject().value(strStep);
  }
  return value;
}

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// `set`: one edit of a set-up file per call, for the line, a scale, an output and a measurement;
// what the document would refuse leaves the file as it was.
class tst_CliSet : public QObject
{
  Q_OBJECT

private slots:
  void init();
  void edits_data();
  void edits();
  void refusals_data();
  void refusals();
  void editsKeepWhatIsNotGiven();
  void measurementHelpListsTheLeadersSettings();

private:
  CCliResult Set(const QStringList& args) const
  {
    return RunCli(QStringList{QStringLiteral("set"), m_strPath} + args);
  }

  QTemporaryDir m_dir;
  QString m_strPath;
};

void tst_CliSet::init()
{
  QVERIFY(m_dir.isValid());
  m_strPath = m_dir.filePath(QStringLiteral("plant.rv3"));
  // The folder outlives a single test, so the file edited by the previous one is removed; `new` is
  // called without --force here.
  QFile::remove(m_strPath);
  QCOMPARE(RunCli({"new", m_strPath, "--port", "/dev/ttyUSB0"}).nExit, 0);
  // A set-up with one of each, for the edits to change or refuse.
  QCOMPARE(Set({"scale", "07", "--name", "Hopper"}).nExit, 0);
  QCOMPARE(Set({"output", "Log", "--file", m_dir.filePath("w.log")}).nExit, 0);
  // This comes last because its setting names the output created just before it.
  QCOMPARE(Set({"measurement", "Log book", "--leader", "Weighing log", "--set", "output=Log"}).nExit, 0);
}

void tst_CliSet::edits_data()
{
  QTest::addColumn<QStringList>("args");
  // A path inside the dumped JSON, in the form At takes, not a file name.
  QTest::addColumn<QString>("strPath");
  QTest::addColumn<QJsonValue>("expected");

  // The whole object is compared, so the settings that were not given, such as the port and the 7
  // data bits, are shown to survive the edit.
  QTest::newRow("line settings") << QStringList{"line", "--baud",      "19200", "--parity",
                                                "even", "--eol-delay", "5"}
                                 << "line"
                                 << QJsonValue(QJsonObject{{"port", "/dev/ttyUSB0"},
                                                           {"baud", 19200},
                                                           {"parity", "even"},
                                                           {"dataBits", 7},
                                                           {"replyTimeout", 50},
                                                           {"eolDelay", 5},
                                                           {"online", false}});
  QTest::newRow("line stored on-line")
      << QStringList{"line", "--online"} << "line/online" << QJsonValue(true);
  // Index 1, since the scale at 7 from init holds index 0. --hide shows as the missing "show"
  // flag, which a scale added without it has.
  QTest::newRow("new scale") << QStringList{"scale", "12", "--name", "Dock", "--refresh", "2000", "--hide"}
                             << "scales/1"
                             << QJsonValue(QJsonObject{{"address", 12},
                                                       {"name", "Dock"},
                                                       {"flags", QJsonArray{"configured"}},
                                                       {"refreshMs", 2000},
                                                       {"frame", QJsonArray{0, 0}}});
  // Removing clears the flags but leaves the entry in place, so index 0 still finds it, with its
  // name and refresh time.
  QTest::newRow("scale removed keeps its name") << QStringList{"scale", "7", "--remove"} << "scales/0"
                                                << QJsonValue(QJsonObject{{"address", 7},
                                                                          {"name", "Hopper"},
                                                                          {"flags", QJsonArray{}},
                                                                          {"refreshMs", 500},
                                                                          {"frame", QJsonArray{0, 0}}});
  QTest::newRow("serial output") << QStringList{"output",      "Remote", "--serial",    "/dev/ttyS1",
                                                "--baud",      "115200", "--stop-bits", "1.5",
                                                "--data-bits", "7",      "--parity",    "odd"}
                                 << "outputs/1"
                                 << QJsonValue(QJsonObject{{"name", "Remote"},
                                                           {"type", "serial"},
                                                           {"port", "/dev/ttyS1"},
                                                           {"baud", 115200},
                                                           {"parity", "odd"},
                                                           {"dataBits", 7},
                                                           {"stopBits", "1.5"}});
  // Comparing the complete object shows that the file name of the former kind is gone and not
  // merely joined by the display's keys.
  QTest::newRow("output made another kind")
      << QStringList{"output", "Log", "--display", "Weights", "--auto-clear"} << "outputs/0"
      << QJsonValue(QJsonObject{{"name", "Log"},
                                {"type", "display"},
                                {"title", "Weights"},
                                {"autoClear", true},
                                {"position", QJsonArray{0, 0}}});
  // Labels lands at index 0, ahead of the Log output from init, while Remote above lands at 1. The
  // index thus follows the name and not the order in which outputs were added.
  QTest::newRow("printer output") << QStringList{"output", "Labels", "--printer", "zebra"}
                                  << "outputs/0/printer" << QJsonValue("zebra");
  // The removal is accepted although the measurement from init still names this output.
  QTest::newRow("output removed") << QStringList{"output", "Log", "--remove"} << "outputs"
                                  << QJsonValue(QJsonArray{});
  // Only the separator is given; the output set in init has to stay beside it.
  QTest::newRow("measurement setting")
      << QStringList{"measurement", "Log book", "--set", "separator=\t"} << "measurements/0/settings"
      << QJsonValue(QJsonObject{{"output", "Log"}, {"separator", "\t"}});
  QTest::newRow("measurement removed")
      << QStringList{"measurement", "Log book", "--remove"} << "measurements" << QJsonValue(QJsonArray{});
}

void tst_CliSet::edits()
{
  QFETCH(QStringList, args);
  QFETCH(QString, strPath);
  QFETCH(QJsonValue, expected);

  const CCliResult result = Set(args);
  QVERIFY2(result.nExit == 0, result.err.constData());
  QVERIFY(result.out.isEmpty() && result.err.isEmpty());
  // The dump is a second process that reads the file again, so this checks what was stored and not
  // what `set` held in memory.
  const CCliResult dumped = RunCli({QStringLiteral("dump"), m_strPath});
  QCOMPARE(At(dumped.out, strPath), expected);
}

void tst_CliSet::refusals_data()
{
  QTest::addColumn<QStringList>("args");
  // In these rows 2 stands for a command line that does not fit together, such as options that
  // exclude each other or a missing object, and 1 for a value or name that is refused.
  QTest::addColumn<int>("nExit");
  // A part of the message is enough, as it is searched for in stderr. Some texts stop in the
  // middle of a list of choices so that the row need not repeat it.
  QTest::addColumn<QString>("strError");

  QTest::newRow("speed not on the page")
      << QStringList{"line", "--baud", "14400"} << 1 << "Invalid value for --baud: 14400 (one of 300, 600,";
  QTest::newRow("on-line and off-line") << QStringList{"line", "--online", "--offline"} << 2
                                        << "These options cannot go together: --online, --offline";
  QTest::newRow("address 100") << QStringList{"scale", "100", "--name", "X"} << 1
                               << "Invalid address: 100 (01 to 99)";
  QTest::newRow("refresh not in the list") << QStringList{"scale", "8", "--refresh", "300"} << 1
                                           << "Invalid value for --refresh: 300 (one of 250, 500,";
  QTest::newRow("free address removed")
      << QStringList{"scale", "8", "--remove"} << 1 << "No indicator is configured at 08.";
  // The choices here begin at 110, those of the line at 300: an output's port has its own list of
  // speeds.
  QTest::newRow("output speed") << QStringList{"output", "Remote", "--serial", "COM2", "--baud", "31250"} << 1
                                << "Invalid value for --baud: 31250 (one of 110, 300,";
  QTest::newRow("two kinds") << QStringList{"output", "X", "--file", "a", "--printer", "p"} << 2
                             << "These options cannot go together: --file, --printer";
  QTest::newRow("serial option on a file") << QStringList{"output", "X", "--file", "a", "--baud", "9600"} << 2
                                           << "--baud goes only with --serial.";
  QTest::newRow("output data bits") << QStringList{"output", "Remote", "--serial", "COM2", "--data-bits", "9"}
                                    << 1 << "Invalid value for --data-bits: 9 (one of 7 or 8)";
  QTest::newRow("output stop bits") << QStringList{"output", "Remote", "--serial", "COM2", "--stop-bits", "3"}
                                    << 1 << "Invalid value for --stop-bits: 3 (one of 1, 1.5 or 2)";
  QTest::newRow("output parity") << QStringList{"output", "Remote", "--serial", "COM2", "--parity", "mark"}
                                 << 1 << "Invalid parity: mark";
  // Log already exists with a file name, so the refusal must also leave that earlier name in
  // place.
  QTest::newRow("empty log file") << QStringList{"output", "Log", "--file", ""} << 1
                                  << "Invalid value for --file: ''";
  QTest::newRow("display option on a serial output")
      << QStringList{"output", "X", "--serial", "COM2", "--no-auto-clear"} << 2
      << "--no-auto-clear goes only with --display.";
  QTest::newRow("auto clear both ways")
      << QStringList{"output", "X", "--display", "T", "--auto-clear", "--no-auto-clear"} << 2
      << "These options cannot go together: --auto-clear, --no-auto-clear";
  QTest::newRow("missing output removed")
      << QStringList{"output", "Screen", "--remove"} << 1 << "No output is named Screen.";
  QTest::newRow("unknown leader") << QStringList{"measurement", "M", "--leader", "Scale log"} << 1
                                  << "Unknown measurement leader: \"Scale log\" (found: ";
  // Log book can be edited without a leader because it has one already; M does not exist yet, so
  // there is none to fall back on.
  QTest::newRow("new measurement without leader") << QStringList{"measurement", "M", "--set", "output=Log"}
                                                  << 1 << "M is a new measurement: --leader is needed.";
  QTest::newRow("unknown setting") << QStringList{"measurement", "Log book", "--set", "outptu=Log"} << 1
                                   << "Unknown setting: outptu (the settings are: output, separator)";
  // The text lacks an equals sign, so it cannot be divided into key and value.
  QTest::newRow("setting without value") << QStringList{"measurement", "Log book", "--set", "output"} << 1
                                         << "Invalid value for --set: 'output'";
  QTest::newRow("no object") << QStringList{"Hopper"} << 2
                             << "Expected an object: line, scale, output or measurement.";
}

void tst_CliSet::refusals()
{
  QFETCH(QStringList, args);
  QFETCH(int, nExit);
  QFETCH(QString, strError);

  // Taken after init and before the edit. ReadAll gives empty bytes for a missing file, so a
  // set-up deleted by the refused call would show as a difference too.
  const QByteArray before = ReadAll(m_strPath);
  const CCliResult result = Set(args);
  QCOMPARE(result.nExit, nExit);
  QVERIFY2(result.err.contains(strError.toUtf8()), result.err.constData());
  QCOMPARE(ReadAll(m_strPath), before);
}

void tst_CliSet::editsKeepWhatIsNotGiven()
{
  QCOMPARE(Set({"output", "Remote", "--serial", "/dev/ttyS1", "--baud", "115200"}).nExit, 0);
  // The port changes and parity is added, but --baud is left out; the 115200 from the call before
  // must still be there.
  QCOMPARE(Set({"output", "Remote", "--serial", "/dev/ttyS2", "--parity", "even"}).nExit, 0);
  QCOMPARE(Set({"scale", "7", "--refresh", "250"}).nExit, 0);
  // The leader is written in lower case here and must still be recognised. Naming the same leader
  // again must not reset the settings, so output stays "Log" while the separator changes.
  QCOMPARE(Set({"measurement", "Log book", "--leader", "weighing log", "--set", "separator=,"}).nExit, 0);
  const QByteArray dumped = RunCli({QStringLiteral("dump"), m_strPath}).out;
  QCOMPARE(At(dumped, "outputs/1/baud"), QJsonValue(115200));
  QCOMPARE(At(dumped, "outputs/1/port"), QJsonValue("/dev/ttyS2"));
  QCOMPARE(At(dumped, "scales/0/name"), QJsonValue("Hopper"));
  // An edit of the refresh time alone must not hide the scale or drop it from the configuration.
  QCOMPARE(At(dumped, "scales/0/flags"), QJsonValue(QJsonArray{"configured", "show"}));
  QCOMPARE(At(dumped, "measurements/0/settings"),
           QJsonValue(QJsonObject{{"output", "Log"}, {"separator", ","}}));
}

void tst_CliSet::measurementHelpListsTheLeadersSettings()
{
  const CCliResult result =
      RunCli({"set", m_strPath, "measurement", "M", "--leader", "Weighing log", "--help"});
  QCOMPARE(result.nExit, 0);
  QVERIFY2(result.out.contains("Settings of \"Weighing log\" (--set KEY=VALUE):\n  output "),
           result.out.constData());
  // The newline and two blanks in front tie the match to the start of an entry, so the word inside
  // another setting's description would not do.
  QVERIFY(result.out.contains("\n  separator "));
}

QTEST_GUILESS_MAIN(tst_CliSet)
#include "tst_cliset.moc"
