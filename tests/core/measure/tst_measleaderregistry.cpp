/*
 * Tests how the registry finds leader modules on disk, tells them apart by title and number, and
 * creates measurements from them. Most cases lay out copies of prebuilt test modules in a
 * temporary directory, scan the resulting patterns with a host that does nothing, and compare what
 * the registry lists or creates. Where two modules share a number, the object is serialized and
 * read back to learn which module made it. A created object runs code inside its module, so it has
 * to be destroyed before the registry that loaded the module lets go of it.
 */
#include "core/doc/Archive.h"
#include "core/measure/MeasLeaderHost.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Gives the registry a host to hand to the leaders. No test here calls OnReading or Configure on a
// created object, so the fixed answers don't matter; what counts is the address, which sameNumber
// compares with the object's m_pHost.
class CNullHost : public CMeasLeaderHost
{
public:
  int GetFirstAddress() const override { return 1; }
  int GetLastAddress() const override { return 99; }
  QString GetScaleName(int) const override { return QString(); }
  int GetOutputNames(QStringList& list) const override
  {
    list.clear();
    return 0;
  }
  int WriteOutput(const QString&, const char*, quint32) override { return -1; }
  void SetModified() override {}
  int SendLimits(int, const CWeightValue*, const CWeightValue*, const CWeightValue*) override { return 0; }
};

// The directory comes from a compile definition and is joined to the rest as one string literal,
// so the macro has to expand to a quoted string.
QString LeaderFile(const QString& strTarget)
{
  return QStringLiteral(WEVO_TEST_LEADER_DIR "/%1.mlp").arg(strTarget);
}

// Lays out "dir/file=source" entries (source a test leader target, or "text" for a non-library)
// under root and returns the search pattern "root/dir/*.mlp" of each directory in first-use order.
QStringList LayOut(const QDir& root, const QStringList& entries)
{
  QStringList patterns;
  for (const QString& strEntry : entries) {
    // For "base/Weigh.mlp=testleader" this gives the path "base/Weigh.mlp", the source
    // "testleader" and the directory "base". Just the first path part is taken as the directory,
    // so entries must be one level deep.
    const QString strPath = strEntry.section(QLatin1Char('='), 0, 0);
    const QString strSource = strEntry.section(QLatin1Char('='), 1);
    const QString strDir = strPath.section(QLatin1Char('/'), 0, 0);
    root.mkpath(strDir);
    const QString strPattern = root.filePath(strDir + QStringLiteral("/*.mlp"));
    // Several entries may share a directory, but its pattern is listed once. The order of the list
    // matters to callers, because an earlier directory takes precedence over a later one.
    if (!patterns.contains(strPattern))
      patterns << strPattern;
    const QString strFile = root.filePath(strPath);
    // The text file still ends in .mlp in the scan data, so it matches the pattern and gets as far
    // as the attempt to load it.
    if (strSource == QLatin1String("text")) {
      QFile file(strFile);
      if (file.open(QIODevice::WriteOnly))
        file.write("not a library\n");
    } else {
      QFile::copy(LeaderFile(strSource), strFile);
    }
  }
  return patterns;
}

// The leader display name that an object's own Serialize records, which tells its module apart.
QString MadeBy(CMeasurement& measurement)
{
  // Reads the fields back in the order and with the types that CTestMeasurement::Serialize stores
  // them: name, quint32 reading count, leader name. A change there has to be repeated here, or
  // strLeader is read from the wrong bytes.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  CArchive store(&buffer, ARCHIVE_STORE);
  measurement.Serialize(store);
  buffer.seek(0);
  CArchive load(&buffer, ARCHIVE_LOAD);
  QString strName;
  quint32 nReadings = 0;
  QString strLeader;
  load >> strName >> nReadings >> strLeader;
  return strLeader;
}

} // namespace

class tst_MeasLeaderRegistry : public QObject
{
  Q_OBJECT

private slots:
  void scan_data();
  void scan();
  void sameNumber();
  void createInstance_data();
  void createInstance();
  void seventeenLeaders();
  void registriesShareModules();
  void helpFile();
  void searchPatterns_data();
  void searchPatterns();
};

void tst_MeasLeaderRegistry::scan_data()
{
  QTest::addColumn<QStringList>("entries");
  QTest::addColumn<QStringList>("titles");

  QTest::newRow("one leader") << QStringList{"a/Weigh.mlp=testleader"} << QStringList{"Weigh"};
  // The two file names differ in case alone and still count as one title, so the comparison
  // ignores case and the spelling from the first directory is kept.
  QTest::newRow("same title in two directories, first directory wins")
      << QStringList{"base/Weigh.mlp=testleader", "prog/weigh.mlp=otherleader"} << QStringList{"Weigh"};
  QTest::newRow("one export only") << QStringList{"a/half.mlp=newonlyleader"} << QStringList{};
  QTest::newRow("not a library") << QStringList{"a/junk.mlp=text", "b/good.mlp=otherleader"}
                                 << QStringList{"good"};
  QTest::newRow("other extension") << QStringList{"a/lib.so=testleader"} << QStringList{};
  // The module in directory a is refused for its missing export, so the title stays free and the
  // one in b is listed as "X".
  QTest::newRow("skipped module does not hide its title")
      << QStringList{"a/x.mlp=newonlyleader", "b/X.mlp=testleader"} << QStringList{"X"};
}

void tst_MeasLeaderRegistry::scan()
{
  QFETCH(QStringList, entries);
  QFETCH(QStringList, titles);
  QTemporaryDir root;
  QVERIFY(root.isValid());
  const QStringList patterns = LayOut(QDir(root.path()), entries);

  CNullHost host;
  CMeasLeaderRegistry registry;
  // Passing each pattern twice shows that a second visit to the same file adds no entry. Scan is
  // expected to return 0 even for the rows whose files are skipped.
  QCOMPARE(registry.Scan(&host, patterns + patterns), 0);
  QStringList found;
  for (int i = 0; i < registry.GetCount(); ++i)
    found << registry.GetTitle(i);
  QCOMPARE(found, titles);

  registry.FreeAll();
  QCOMPARE(registry.GetCount(), 0);
  // An index past the end gives an empty string, so asking a registry that has been emptied is
  // allowed.
  QCOMPARE(registry.GetTitle(0), QString());
}

void tst_MeasLeaderRegistry::sameNumber()
{
  QTemporaryDir root;
  QVERIFY(root.isValid());
  // Both modules report number 7001 but have different titles, so both stay listed. Lookups by
  // number take the one from the earlier pattern, here "Twin leader" from directory a.
  const QStringList patterns = LayOut(QDir(root.path()), {"a/twin.mlp=twinleader", "b/test.mlp=testleader"});
  CNullHost host;
  CMeasLeaderRegistry registry;
  registry.Scan(&host, patterns);
  QCOMPARE(registry.GetCount(), 2);

  QStringList names;
  for (int i = 0; i < 2; ++i) {
    quint16 nId = 0;
    QString strName;
    QVERIFY(registry.GetInfo(i, nId, strName));
    QCOMPARE(nId, quint16(7001));
    names << strName;
  }
  QCOMPARE(names, (QStringList{"Twin leader", "Test & leader"}));
  QCOMPARE(registry.GetLeaderName(7001), QStringLiteral("Twin leader"));

  // Declared after the registry so that it is destroyed first, while the module with its
  // destructor is still loaded.
  std::unique_ptr<CMeasurement> pMeasurement(registry.CreateInstance(7001));
  QVERIFY(pMeasurement);
  QCOMPARE(MadeBy(*pMeasurement), QStringLiteral("Twin leader"));
  QCOMPARE(pMeasurement->m_pHost, &host);
}

void tst_MeasLeaderRegistry::createInstance_data()
{
  QTest::addColumn<QString>("source");
  QTest::addColumn<bool>("withHost");
  QTest::addColumn<int>("leaderId");
  QTest::addColumn<bool>("created");
  QTest::addColumn<QString>("leaderName");

  QTest::newRow("known") << "testleader" << true << 7001 << true << "Test & leader";
  QTest::newRow("unknown number") << "testleader" << true << 7002 << false << "unknown";
  // The name and the object are looked up separately: a module that returns null, or a registry
  // scanned without a host, still yields the leader's name. The text "unknown" appears just for a
  // number that no module reported.
  QTest::newRow("leader that makes nothing") << "nullleader" << true << 7004 << false << "Creates nothing";
  QTest::newRow("registry without host") << "testleader" << false << 7001 << false << "Test & leader";
}

void tst_MeasLeaderRegistry::createInstance()
{
  QFETCH(QString, source);
  QFETCH(bool, withHost);
  QFETCH(int, leaderId);
  QFETCH(bool, created);
  QFETCH(QString, leaderName);
  QTemporaryDir root;
  QVERIFY(root.isValid());
  const QStringList patterns = LayOut(QDir(root.path()), {"a/leader.mlp=" + source});
  CNullHost host;
  CMeasLeaderRegistry registry;
  registry.Scan(withHost ? &host : nullptr, patterns);
  QCOMPARE(registry.GetCount(), 1);

  // The column holds an int because the test data is written with plain literals; the numbers
  // used, up to 7004, fit quint16 without loss.
  std::unique_ptr<CMeasurement> pMeasurement(registry.CreateInstance(quint16(leaderId)));
  QCOMPARE(bool(pMeasurement), created);
  if (pMeasurement)
    QCOMPARE(pMeasurement->GetLeaderId(), quint16(leaderId));
  QCOMPARE(registry.GetLeaderName(quint16(leaderId)), leaderName);
}

void tst_MeasLeaderRegistry::seventeenLeaders()
{
  QTemporaryDir root;
  QVERIFY(root.isValid());
  QStringList entries;
  // Pads the number to two digits, giving leader00 to leader16, so that sorting the titles as text
  // also sorts them by number. All are copies of one module and share number 7001, yet each title
  // gets its own entry.
  for (int i = 0; i < 17; ++i)
    entries << QStringLiteral("a/leader%1.mlp=testleader").arg(i, 2, 10, QLatin1Char('0'));
  const QStringList patterns = LayOut(QDir(root.path()), entries);
  CNullHost host;
  CMeasLeaderRegistry registry;
  registry.Scan(&host, patterns);
  QCOMPARE(registry.GetCount(), 17);

  QStringList titles;
  for (int i = 0; i < 17; ++i) {
    quint16 nId = 0;
    QString strName;
    QVERIFY(registry.GetInfo(i, nId, strName));
    titles << registry.GetTitle(i);
    const QString strHelp = registry.GetHelpFile(i);
    // No help file exists in this directory, so entries below the limit get a bare file name, as
    // helpFile shows for "Other.html". From index MEAS_HELP_LEADERS on, the result is empty.
    QCOMPARE(strHelp.isEmpty(), i >= MEAS_HELP_LEADERS);
  }
  // Sorted first, so the test doesn't depend on the order in which the directory's files were
  // found.
  titles.sort();
  QCOMPARE(titles.first(), QStringLiteral("leader00"));
  QCOMPARE(titles.last(), QStringLiteral("leader16"));
  quint16 nId = 0;
  QString strName;
  QVERIFY(!registry.GetInfo(17, nId, strName));
  QVERIFY(!registry.GetInfo(-1, nId, strName));
}

void tst_MeasLeaderRegistry::registriesShareModules()
{
  // Two documents load the same module; one closing must not take the other's code away.
  const QStringList patterns{LeaderFile(QStringLiteral("testleader"))};
  CNullHost host;
  CMeasLeaderRegistry first;
  first.Scan(&host, patterns);
  std::unique_ptr<CMeasurement> pMeasurement(first.CreateInstance(7001));
  QVERIFY(pMeasurement);
  {
    // The inner block ends the second registry's life while the object from the first is still in
    // use. The calls after it run code from the shared module and would crash if that had been
    // unloaded.
    CMeasLeaderRegistry second;
    second.Scan(&host, patterns);
    QCOMPARE(second.GetCount(), 1);
  }
  QCOMPARE(pMeasurement->GetLeaderId(), quint16(7001));
  QCOMPARE(MadeBy(*pMeasurement), QStringLiteral("Test & leader"));
  // The object goes before FreeAll, since its destructor is code in the module that FreeAll may
  // release.
  pMeasurement.reset();
  first.FreeAll();
}

void tst_MeasLeaderRegistry::helpFile()
{
  QTemporaryDir root;
  QVERIFY(root.isValid());
  const QDir dir(root.path());
  const QStringList patterns = LayOut(dir, {"base/Weigh.mlp=testleader", "prog/Other.mlp=otherleader"});
  QFile help(dir.filePath(QStringLiteral("prog/Weigh.html")));
  QVERIFY(help.open(QIODevice::WriteOnly));
  // An empty file is enough, as the lookup depends on the file being there and not on its content.
  // It lies in prog although the module lies in base, so the directories of all patterns are
  // searched.
  help.close();

  CMeasLeaderRegistry registry;
  registry.Scan(nullptr, patterns);
  QCOMPARE(registry.GetCount(), 2);
  const int nWeigh = registry.GetTitle(0) == QLatin1String("Weigh") ? 0 : 1;
  QCOMPARE(registry.GetHelpFile(nWeigh), dir.filePath(QStringLiteral("prog/Weigh.html")));
  // With a help file in both directories, the first pattern's directory is taken.
  QFile first(dir.filePath(QStringLiteral("base/Weigh.html")));
  QVERIFY(first.open(QIODevice::WriteOnly));
  first.close();
  // The same call gave the prog file a moment ago. The new answer shows that the directories are
  // searched at each call and the result isn't remembered from the scan.
  QCOMPARE(registry.GetHelpFile(nWeigh), dir.filePath(QStringLiteral("base/Weigh.html")));
  QCOMPARE(registry.GetHelpFile(1 - nWeigh), QStringLiteral("Other.html"));
  QCOMPARE(registry.GetHelpFile(2), QString());
}

void tst_MeasLeaderRegistry::searchPatterns_data()
{
  QTest::addColumn<QString>("ini");
  QTest::addColumn<QStringList>("patterns");

  // With no BaseDir the first pattern is derived from the program directory: /opt/wevo leads to
  // its sibling /opt/lib/wevo/leaders. The program directory itself comes second.
  QTest::newRow("defaults") << "" << QStringList{"/opt/lib/wevo/leaders/*.mlp", "/opt/wevo/*.mlp"};
  QTest::newRow("base directory") << "BaseDir=/srv/leaders\n"
                                  << QStringList{"/srv/leaders/*.mlp", "/opt/wevo/*.mlp"};
  // The trailing slash must not be doubled in the pattern, and the filter replaces *.mlp in both
  // directories. BaseDir stands before any section header, which QSettings treats as the General
  // group.
  QTest::newRow("base directory with slash and filter")
      << "BaseDir=/srv/leaders/\n[Plugins]\nMeasLeaderFilter=*.so\n"
      << QStringList{"/srv/leaders/*.so", "/opt/wevo/*.so"};
  // A key that is present but empty differs from a missing one: no default is used, and the bare
  // "*.mlp" has no directory part.
  QTest::newRow("empty base directory") << "BaseDir=\n" << QStringList{"*.mlp", "/opt/wevo/*.mlp"};
}

void tst_MeasLeaderRegistry::searchPatterns()
{
  QFETCH(QString, ini);
  QFETCH(QStringList, patterns);
  QTemporaryDir root;
  QVERIFY(root.isValid());
  const QString strIni = QDir(root.path()).filePath(QStringLiteral("wevo.ini"));
  QFile file(strIni);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(ini.toUtf8());
  // Closing flushes the text to disk before QSettings opens the same path.
  file.close();

  const QSettings settings(strIni, QSettings::IniFormat);
  QCOMPARE(CMeasLeaderRegistry::SearchPatterns(settings, QStringLiteral("/opt/wevo")), patterns);
}

QTEST_GUILESS_MAIN(tst_MeasLeaderRegistry)
#include "tst_measleaderregistry.moc"
