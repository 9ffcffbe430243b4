/*
 * Runs the command-line program as a child process and checks what `new` writes, what `dump`
 * prints and how bad paths and damaged files are turned down. The core classes serve as the
 * measure: a test saves a document with them and dumps it, or lets the program write one and reads
 * it back in-process. The tests share one temporary directory, so files outlive the test that made
 * them; repeated writers pass --force or use a name of their own. DefaultBytes supplies the
 * default document, which the damage tests cut, extend or alter at fixed byte offsets.
 */
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputFactory.h"
#include "core/output/OutputMap.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>

namespace {

// Sizes of the default document's sections: signature, line settings, 99 free records.
constexpr int SETUP_SIGNATURE_BYTES = 14;
constexpr int SETUP_LINE_BYTES = 23;
constexpr int SETUP_SCALES_BYTES = 99 * 17;
// 14 + 23 + 1683 gives 1720 bytes; the other 8 are two 32-bit counts, first of outputs and then of
// measurements, both zero in a default document.
constexpr int SETUP_DEFAULT_BYTES = 1728;

// Text that does not parse, or whose top level is no object, gives an empty object, so a broken
// dump shows up as a failed comparison of its members.
QJsonObject ParseObject(const QByteArray& out)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(out, &error);
  return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

// Gives the four bytes of a count as the file stores it, lowest byte first whatever the host's
// order: Le32(1) is 01 00 00 00.
QByteArray Le32(quint32 nValue)
{
  QByteArray bytes(4, '\0');
  qToLittleEndian(nValue, bytes.data());
  return bytes;
}

} // namespace

// `new` and `dump`: writing set-ups from the command line and reading them back, and the messages
// for files that cannot be read.
class tst_CliSetup : public QObject
{
  Q_OBJECT

private slots:
  // Qt Test calls this before each test function and each data row; a failure here skips that
  // test, so none runs without a directory.
  void init();
  void newDefault();
  void newWithOptions_data();
  void newWithOptions();
  void newUnwritable();
  void newKeepsAnExistingFile();
  void dumpListsConfiguration();
  void dumpListsMeasurementsWithTheirLeaders();
  void dumpRefusesBadFiles_data();
  void dumpRefusesBadFiles();
  void refusesPathThatIsNoFile_data();
  void refusesPathThatIsNoFile();

private:
  QString Path(const QString& strName) const { return m_dir.filePath(strName); }
  QByteArray DefaultBytes();

  // Lives as long as the test object and is removed with it, not between tests.
  QTemporaryDir m_dir;
};

void tst_CliSetup::init()
{
  QVERIFY(m_dir.isValid());
}

// QVERIFY returns without a value and so cannot stand in a function with a result. A failed run or
// an unreadable file gives an empty array instead, which the callers notice when they compare it.
// --force is needed because several tests and rows call this and default.rv3 stays behind.
QByteArray tst_CliSetup::DefaultBytes()
{
  const QString strPath = Path(QStringLiteral("default.rv3"));
  const CCliResult result = RunCli({QStringLiteral("new"), strPath, QStringLiteral("--force")});
  QFile file(strPath);
  if (result.nExit != 0 || !file.open(QIODevice::ReadOnly))
    return QByteArray();
  return file.readAll();
}

void tst_CliSetup::newDefault()
{
  const QByteArray bytes = DefaultBytes();
  // Checked before the offsets built from the section sizes are relied on elsewhere: a change of
  // the format fails here with a plain number.
  QCOMPARE(bytes.size(), SETUP_DEFAULT_BYTES);
  QVERIFY(bytes.startsWith(QByteArray("\x0D"
                                      "RV3100-000001")));

  // Written by the core itself, the same document must come out byte for byte.
  CWevoDoc doc{QStringList()};
  // A second name keeps the program's file and the core's file apart.
  const QString strCorePath = Path(QStringLiteral("core.rv3"));
  QVERIFY(doc.OnSaveDocument(strCorePath));
  QFile file(strCorePath);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(bytes, file.readAll());
}

void tst_CliSetup::newWithOptions_data()
{
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QString>("strLine");

  // Serves twice: as the expectation without options, and as the template of the slowest speed
  // row, where 9600 is replaced by 300.
  const QString strDefaults = QStringLiteral(
      R"({"port":"COM1","baud":9600,"parity":"none","dataBits":8,"replyTimeout":50,"eolDelay":50,"online":false})");
  // The data bits have no option here; they follow from the parity. None gives 8, while odd and
  // even give 7, as the next two rows expect.
  QTest::newRow("none") << QStringList{} << strDefaults;
  QTest::newRow("all") << QStringList{"--port",  "/dev/ttyUSB0",    "--baud", "19200",       "--parity",
                                      "odd",     "--reply-timeout", "4000",   "--eol-delay", "0",
                                      "--online"}
                       << QStringLiteral(R"({"port":"/dev/ttyUSB0","baud":19200,"parity":"odd","dataBits":7,)"
                                         R"("replyTimeout":4000,"eolDelay":0,"online":true})");
  // The parity is accepted in capitals and comes back in small letters.
  QTest::newRow("even parity, windows port")
      << QStringList{"--parity", "EVEN", "--port", "COM3"}
      << QStringLiteral(R"({"port":"COM3","baud":9600,"parity":"even",)"
                        R"("dataBits":7,"replyTimeout":50,"eolDelay":50,)"
                        R"("online":false})");
  QTest::newRow("slowest speed") << QStringList{"--baud", "300"}
                                 << QString(strDefaults).replace("9600", "300");
}

void tst_CliSetup::newWithOptions()
{
  QFETCH(QStringList, options);
  QFETCH(QString, strLine);

  // The rows reuse this name, so --force is passed each time; otherwise the second row would be
  // refused because the file exists.
  const QString strPath = Path(QStringLiteral("new.rv3"));
  const CCliResult created =
      RunCli(QStringList{QStringLiteral("new"), strPath, QStringLiteral("--force")} + options);
  QCOMPARE(created.nExit, 0);
  // Success is silent on both channels, so a script can take output as a sign of trouble.
  QVERIFY(created.out.isEmpty() && created.err.isEmpty());

  const CCliResult dumped = RunCli({QStringLiteral("dump"), strPath});
  QCOMPARE(dumped.nExit, 0);
  // One member per line, so that a change to a set-up kept in version control is one line.
  for (const char* pszKey : {"port", "baud", "parity", "dataBits", "replyTimeout", "eolDelay", "online"})
    QVERIFY2(dumped.out.contains(QByteArray("\n        \"") + pszKey + "\": "), pszKey);
  const QJsonObject setup = ParseObject(dumped.out);
  // Both sides are parsed first, so spacing and member order do not matter, but a missing, extra
  // or differently typed member fails.
  QCOMPARE(setup.value("line").toObject(), QJsonDocument::fromJson(strLine.toUtf8()).object());
  // A fresh set-up lists nothing here: the 99 scale records are in the file, yet those still at
  // their defaults are left out of the dump.
  QCOMPARE(setup.value("scales").toArray(), QJsonArray());
  QCOMPARE(setup.value("outputs").toArray(), QJsonArray());
  QCOMPARE(setup.value("measurements").toArray(), QJsonArray());

  // The stored line is what the core itself reads from the file.
  CWevoDoc doc{QStringList()};
  QVERIFY(doc.OnOpenDocument(strPath));
  // The expected port is taken from the dump, which was compared with the row above, so this ties
  // the file, the dump and the core together.
  QCOMPARE(doc.GetLine().GetPortName(), setup.value("line").toObject().value("port").toString());
  doc.OnCloseDocument();
}

// The parent directories do not exist, and `new` reports that instead of creating them. The
// system's reason ends the message, after the path as it was given.
void tst_CliSetup::newUnwritable()
{
  const QString strPath = Path(QStringLiteral("no/such/dir/x.rv3"));
  const CCliResult result = RunCli({QStringLiteral("new"), strPath});
  QCOMPARE(result.nExit, 1);
  QCOMPARE(result.err, QByteArray("Cannot write " + strPath.toUtf8() + ": No such file or directory\n"));
}

void tst_CliSetup::newKeepsAnExistingFile()
{
  const QString strPath = Path(QStringLiteral("kept.rv3"));
  // A port other than the default makes this file differ from what the next call would write; with
  // equal contents an overwrite would go unnoticed.
  QCOMPARE(RunCli({"new", strPath, "--port", "/dev/ttyUSB3"}).nExit, 0);
  QFile file(strPath);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();

  // The default set-up is asked for without --force, so both the exit code and the bytes on disk
  // must show that nothing was replaced.
  CCliResult result = RunCli({"new", strPath});
  QCOMPARE(result.nExit, 1);
  QCOMPARE(result.err, QByteArray(strPath.toUtf8() + " exists; --force replaces it.\n"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), before);
  file.close();

  result = RunCli({"new", strPath, "--force"});
  QCOMPARE(result.nExit, 0);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The replacement starts from the defaults and keeps nothing of the old file, such as its port.
  // DefaultBytes writes to default.rv3, so calling it here leaves the file under test alone.
  QCOMPARE(file.readAll(), DefaultBytes());
}

// Builds a document in memory whose records differ from the defaults in one respect or another,
// and expects these and no others in the dump.
void tst_CliSetup::dumpListsConfiguration()
{
  const QString strPath = Path(QStringLiteral("plant.rv3"));
  {
    // The braces matter: with parentheses the line would declare a function instead of an object.
    CWevoDoc doc{QStringList()};
    // The record belongs to the document and is changed in place; GetScale takes the scale's
    // address, with 99 as the highest.
    CScale* pHopper = doc.GetScale(7);
    pHopper->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    pHopper->m_strName = QStringLiteral("Hopper");
    // A freed record that keeps its name and rate is still listed.
    doc.GetScale(12)->m_strName = QStringLiteral("Old dock");
    doc.GetScale(12)->m_nRefreshMs = 2000;
    doc.GetScale(99)->m_nFlags = SCALE_CONFIGURED;
    doc.GetScale(99)->m_ptFrame = QPoint(120, -40);
    // A free record that differs only in its frame position counts as well.
    doc.GetScale(50)->m_ptFrame = QPoint(0, 3);

    auto pFile = std::make_unique<CFileOutput>();
    pFile->m_strName = QStringLiteral("Log");
    pFile->m_strFileName = QStringLiteral("/tmp/x.log");
    // release() hands the raw pointer over to the document's outputs; nothing here deletes it
    // afterwards.
    doc.GetOutputs().Add(pFile.release());
    auto pScreen = std::make_unique<CDisplayOutput>();
    pScreen->m_strName = QStringLiteral("Screen");
    pScreen->SetTitle(QStringLiteral("Weights"));
    doc.GetOutputs().Add(pScreen.release());
    // Nothing but the name is set, so the port, speed and other values expected for Port2 below
    // are the defaults of a serial output.
    auto pPort = CreateOutput(OUTPUT_TYPE_SERIAL);
    pPort->m_strName = QStringLiteral("Port2");
    doc.GetOutputs().Add(pPort.release());
    QVERIFY(doc.OnSaveDocument(strPath));
  }

  const CCliResult result = RunCli({QStringLiteral("dump"), strPath});
  QCOMPARE(result.nExit, 0);
  QVERIFY(result.err.isEmpty());
  const QJsonObject setup = ParseObject(result.out);
  const QJsonArray expectedScales = QJsonDocument::fromJson(R"([
    {"address":7,"name":"Hopper","flags":["configured","show"],"refreshMs":500,"frame":[0,0]},
    {"address":12,"name":"Old dock","flags":[],"refreshMs":2000,"frame":[0,0]},
    {"address":50,"name":"","flags":[],"refreshMs":500,"frame":[0,3]},
    {"address":99,"name":"","flags":["configured"],"refreshMs":500,"frame":[120,-40]}])")
                                        .array();
  // Arrays compare in order, so this also requires ascending addresses although record 99 was
  // changed before record 50.
  QCOMPARE(setup.value("scales").toArray(), expectedScales);

  QJsonArray outputs = setup.value("outputs").toArray();
  // Counted on the array, because the map below would fold two outputs of the same name into one.
  QCOMPARE(outputs.size(), 3);
  // Keyed by name, so the test does not depend on the order in which outputs are dumped.
  QMap<QString, QJsonObject> byName;
  for (const QJsonValue& output : outputs)
    byName.insert(output.toObject().value("name").toString(), output.toObject());
  QCOMPARE(byName.value("Log"),
           QJsonDocument::fromJson(R"({"name":"Log","type":"file","file":"/tmp/x.log"})").object());
  QCOMPARE(byName.value("Screen"), QJsonDocument::fromJson(R"({"name":"Screen","type":"display",
    "title":"Weights","autoClear":false,"position":[0,0]})")
                                       .object());
  QCOMPARE(byName.value("Port2"), QJsonDocument::fromJson(R"({"name":"Port2","type":"serial",
    "port":"COM1","baud":9600,"parity":"none","dataBits":8,"stopBits":"1"})")
                                      .object());
}

// The log path and the display flag each bring an output and a measurement that writes to it. The
// dump must give the leader's number together with its name, and the settings by name, with
// "output" holding the name of the output and not an index.
void tst_CliSetup::dumpListsMeasurementsWithTheirLeaders()
{
  CRunSetup setup;
  setup.m_strPort = QStringLiteral("/dev/ttyUSB0");
  setup.m_strLogPath = QStringLiteral("/var/log/weights.log");
  setup.m_bDisplay = true;
  const QString strPath = Path(QStringLiteral("logged.rv3"));
  QVERIFY(setup.Write(strPath));

  const CCliResult result = RunCli({QStringLiteral("dump"), strPath});
  QCOMPARE(result.nExit, 0);
  QVERIFY(result.err.isEmpty());
  const QJsonObject dumped = ParseObject(result.out);
  QMap<QString, QJsonObject> byName;
  for (const QJsonValue& measurement : dumped.value("measurements").toArray())
    byName.insert(measurement.toObject().value("name").toString(), measurement.toObject());
  QCOMPARE(byName.size(), 2);
  QCOMPARE(byName.value("File log"),
           QJsonDocument::fromJson(R"({"name":"File log","leader":1,"leaderName":"Weighing log",
                                   "settings":{"output":"Log","separator":";"}})")
               .object());
  QCOMPARE(byName.value("Screen log"),
           QJsonDocument::fromJson(R"({"name":"Screen log","leader":1,"leaderName":"Weighing log",
                                   "settings":{"output":"Screen","separator":";"}})")
               .object());
  QCOMPARE(dumped.value("outputs").toArray().size(), 2);
}

// Each row describes damage in three steps that can be combined: keep a prefix, append bytes,
// change one signature byte. In the 200 MB row, type 1 is followed by three FF bytes, which lead
// to a length stored in 32 bits.
void tst_CliSetup::dumpRefusesBadFiles_data()
{
  QTest::addColumn<int>("nCut");           // bytes kept of the default document; -1 all
  QTest::addColumn<QByteArray>("suffix");  // bytes put in place of the two section counts
  QTest::addColumn<int>("nSignatureByte"); // offset of a signature byte to change; -1 none
  QTest::addColumn<QString>("strError");

  // Comes to 1720, the offset of the output count. Cutting here keeps the sections before it
  // valid, so the appended bytes are read as the counts and what follows them.
  const int nCounts = SETUP_SIGNATURE_BYTES + SETUP_LINE_BYTES + SETUP_SCALES_BYTES;
  // Offset 13 is the last byte of the signature, the final 1 of "RV3100-000001".
  QTest::newRow("wrong signature") << -1 << QByteArray() << 13 << "wrong signature, not a Wevo set-up";
  QTest::newRow("no output count") << nCounts << QByteArray() << -1 << "unexpected end of file";
  // Keeps 19 bytes: the whole signature and 5 of the 23 bytes of line settings.
  QTest::newRow("cut in the line settings")
      << SETUP_SIGNATURE_BYTES + 5 << QByteArray() << -1 << "unexpected end of file";
  // One output is announced, then its type follows as two bytes, low byte first. The explicit
  // length 2 is needed because the bytes include zeros, at which a plain literal would end; for
  // type 0 nothing at all would be appended.
  QTest::newRow("output type 5") << nCounts << Le32(1) + QByteArray("\x05\x00", 2) << -1
                                 << "unknown output type";
  QTest::newRow("output type 0") << nCounts << Le32(1) + QByteArray("\x00\x00", 2) << -1
                                 << "unknown output type";
  // No outputs and one measurement, whose leader number is 92 10 in the file: 0x1092, or 4242.
  QTest::newRow("unknown leader") << nCounts << Le32(0) + Le32(1) + QByteArray("\x92\x10", 2) << -1
                                  << "The measurement leader [4242] is unknown.";
  // A length no field can use is refused before anything is read or allocated for it.
  QTest::newRow("output name of 200 MB")
      << nCounts << Le32(1) + QByteArray("\x01\x00\xff\xff\xff", 5) + Le32(200000000) << -1
      << "a text of 200000000 characters, longer than any field can use (at most "
         "65533)";
  // The file has the full 1728 bytes of a default document, but its last count promises a
  // measurement that does not follow.
  QTest::newRow("measurement count without measurement")
      << nCounts << Le32(0) + Le32(1) << -1 << "unexpected end of file";
}

void tst_CliSetup::dumpRefusesBadFiles()
{
  QFETCH(int, nCut);
  QFETCH(QByteArray, suffix);
  QFETCH(int, nSignatureByte);
  QFETCH(QString, strError);

  QByteArray bytes = DefaultBytes();
  // Guards the offsets: if the default document were empty or of another size, the cuts would fall
  // elsewhere and the rows would test something different.
  QCOMPARE(bytes.size(), SETUP_DEFAULT_BYTES);
  if (nCut >= 0)
    bytes.truncate(nCut);
  bytes += suffix;
  // With offset 13 the version part of the signature ends in 2 instead of 1.
  if (nSignatureByte >= 0)
    bytes[nSignatureByte] = '2';
  const QString strPath = Path(QStringLiteral("bad.rv3"));
  QFile file(strPath);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
  // Closing flushes the bytes to disk before the child process opens the file.
  file.close();

  const CCliResult result = RunCli({QStringLiteral("dump"), strPath});
  QCOMPARE(result.nExit, 1);
  // No partial dump may appear, even in rows where the line settings and the scales were read
  // without trouble.
  QVERIFY(result.out.isEmpty());
  // One line that names the cause.
  QCOMPARE(result.err.count('\n'), 1);
  QVERIFY2(result.err.contains(strError.toUtf8()), result.err.constData());
}

// Two commands times two kinds of path give four rows.
void tst_CliSetup::refusesPathThatIsNoFile_data()
{
  QTest::addColumn<QString>("strCommand");
  QTest::addColumn<bool>("bFifo"); // else a directory
  for (const char* pszCommand : {"dump", "run"}) {
    QTest::addRow("%s, FIFO without a writer", pszCommand) << QString::fromLatin1(pszCommand) << true;
    QTest::addRow("%s, directory", pszCommand) << QString::fromLatin1(pszCommand) << false;
  }
}

// Opening a FIFO blocks until a writer comes, so a set-up path that is none must be refused
// before it is opened for reading.
void tst_CliSetup::refusesPathThatIsNoFile()
{
  QFETCH(QString, strCommand);
  QFETCH(bool, bFifo);
  // The name holds both the command and the kind, so no two rows collide in the shared directory,
  // where mkfifo and mkdir would fail on an existing entry.
  const QString strPath =
      Path(strCommand + (bFifo ? QStringLiteral("-fifo.rv3") : QStringLiteral("-dir.rv3")));
  if (bFifo)
    QCOMPARE(::mkfifo(QFile::encodeName(strPath).constData(), 0600), 0);
  else
    QVERIFY(QDir().mkdir(strPath));

  // The explicit limit keeps a child that hangs on the FIFO from holding up the test run.
  const CCliResult result = RunCli({strCommand, strPath}, 30000);
  // Checked before the exit code, so a hang is reported as a hang.
  QVERIFY(result.bFinished);
  QCOMPARE(result.nExit, 1);
  QVERIFY(result.out.isEmpty());
  QCOMPARE(result.err, "Cannot load " + strPath.toUtf8() + ": not a regular file\n");
}

// Creates an application object without a GUI, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_CliSetup)
#include "tst_clisetup.moc"
