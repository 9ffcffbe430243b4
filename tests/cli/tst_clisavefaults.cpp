/*
 * Makes writes of a set-up fail in two ways, on a full disk and on a target that is a FIFO or
 * device node, and checks that the commands report it and change nothing. Each test puts real
 * paths in place of the FILE and JSON words of its data row, runs the command once, and then
 * compares the exit code, the exact message, the target and the folder's entries.
 */
#include "tests/support/CliProcess.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FolderEntries(const QString& strFolder)
{
  // Hidden and System bring in dot files, FIFOs and device nodes, so a temporary file left by a
  // failed write would be listed. Sorting by name gives a fixed order to compare with.
  return QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
}

} // namespace

// Every command that writes a set-up leaves it as it was when the write cannot be completed, and
// says which file and why.
class tst_CliSaveFaults : public QObject
{
  Q_OBJECT

private slots:
  void fullDiskKeepsTheSetup_data();
  void fullDiskKeepsTheSetup();
  void refusesTargetThatIsNoFile_data();
  void refusesTargetThatIsNoFile();
};

void tst_CliSaveFaults::fullDiskKeepsTheSetup_data()
{
  QTest::addColumn<QStringList>("args"); // FILE stands for the set-up, JSON for a text of it

  QTest::newRow("new --force") << QStringList{"new", "FILE", "--force", "--port", "/dev/ttyUSB1"};
  QTest::newRow("set") << QStringList{"set", "FILE", "line", "--baud", "19200"};
  QTest::newRow("load") << QStringList{"load", "JSON", "FILE"};
}

void tst_CliSaveFaults::fullDiskKeepsTheSetup()
{
  QFETCH(QStringList, args);

  // The JSON text lives here, off the small disk, so that filling that disk cannot affect the
  // input of `load`.
  QTemporaryDir outside;
  QTemporaryDir dir;
  QVERIFY(outside.isValid() && dir.isValid());
  const CTmpfsMount disk(dir.path(), 64);
  if (!disk.IsMounted())
    QSKIP(qPrintable(disk.WhyNot()));
  const QString strPath = dir.filePath(QStringLiteral("plant.rv3"));
  QCOMPARE(RunCli({"new", strPath, "--port", "/dev/ttyUSB0"}).nExit, 0);
  const QString strJson = outside.filePath(QStringLiteral("plant.json"));
  {
    const CCliResult dumped = RunCli({"dump", strPath});
    QCOMPARE(dumped.nExit, 0);
    QFile json(strJson);
    QVERIFY(json.open(QIODevice::WriteOnly));
    // The port is changed so that a `load` that did get through would alter the set-up. With the
    // same text, the comparison of before and after could not tell the difference.
    json.write(QByteArray(dumped.out).replace("/dev/ttyUSB0", "/dev/ttyUSB2"));
  }
  const QByteArray before = ReadAll(strPath);
  // The disk is filled only after the set-up exists and its bytes are kept; filled earlier, `new`
  // itself would fail.
  QVERIFY(disk.Fill());

  args.replaceInStrings(QStringLiteral("FILE"), strPath).replaceInStrings(QStringLiteral("JSON"), strJson);
  const CCliResult result = RunCli(args);
  QCOMPARE(result.nExit, 1);
  QCOMPARE(result.err, "Cannot write " + QFile::encodeName(strPath) + ": No space left on device\n");
  QCOMPARE(ReadAll(strPath), before);
  // Apart from the filler only the set-up remains, so no partly written copy is left beside it.
  QCOMPARE(FolderEntries(dir.path()), (QStringList{".filler", "plant.rv3"}));
}

void tst_CliSaveFaults::refusesTargetThatIsNoFile_data()
{
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("nKind"); // S_IFIFO or S_IFCHR

  for (const int nKind : {int(S_IFIFO), int(S_IFCHR)}) {
    const char* pszKind = nKind == S_IFIFO ? "FIFO" : "device node";
    QTest::addRow("new --force, %s", pszKind) << QStringList{"new", "FILE", "--force"} << nKind;
    QTest::addRow("load, %s", pszKind) << QStringList{"load", "JSON", "FILE"} << nKind;
  }
}

void tst_CliSaveFaults::refusesTargetThatIsNoFile()
{
  QFETCH(QStringList, args);
  QFETCH(int, nKind);

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString strJson = dir.filePath(QStringLiteral("plant.json"));
  {
    QFile json(strJson);
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(R"({"format": "wevo-setup", "version": 1})");
  }
  const QString strPath = dir.filePath(QStringLiteral("node"));
  const QByteArray path = QFile::encodeName(strPath);
  // A node that reads and writes nothing, like /dev/null.
  if (::mknod(path.constData(), static_cast<mode_t>(nKind) | 0600, makedev(1, 3)) != 0)
    QSKIP(qPrintable(QStringLiteral("cannot make the node: %1").arg(qt_error_string(errno))));

  args.replaceInStrings(QStringLiteral("FILE"), strPath).replaceInStrings(QStringLiteral("JSON"), strJson);
  const CCliResult result = RunCli(args);
  QCOMPARE(result.nExit, 1);
  QCOMPARE(result.err, "Cannot write " + path + ": not a regular file\n");
  struct stat info = {};
  QCOMPARE(::stat(path.constData(), &info), 0);
  // Saving by renaming a new file over the path would leave a regular file here. The type is
  // checked with stat because opening a FIFO to read it could block.
  QCOMPARE(int(info.st_mode & S_IFMT), nKind);
  QCOMPARE(FolderEntries(dir.path()), (QStringList{"node", "plant.json"}));
}

QTEST_GUILESS_MAIN(tst_CliSaveFaults)
#include "tst_clisavefaults.moc"
