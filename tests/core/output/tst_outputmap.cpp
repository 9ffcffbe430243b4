/*
 * Checks the output factory, the name-keyed map that owns outputs, and the bytes the map reads and
 * writes. Store and Load run the map's Serialize through an archive over a memory buffer, and the
 * path they pass comes back in a thrown exception. The round trip feeds Store's bytes to Load,
 * while the layout tests compare with hex written by hand, which also catches a change made to
 * both directions at once. The ownership tests give the map outputs that count their destruction.
 * A kind has the same code, 1 to 4, in the factory and in the stored bytes.
 */
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputFactory.h"
#include "core/output/OutputMap.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"

#include <QBuffer>
#include <QTest>
#include <memory>

namespace {

const QString OUTPUTS_TEST_PATH = QStringLiteral("/tmp/outputs.rv3");

// Counts its own destruction, to show who destroys an output.
class CCountedOutput : public CFileOutput
{
public:
  // The counter is borrowed, so it must outlive both the object and the map that may destroy it;
  // the tests declare it first for that reason.
  CCountedOutput(const QString& strName, int* pDestroyed) : m_pDestroyed(pDestroyed) { m_strName = strName; }
  ~CCountedOutput() override { ++*m_pDestroyed; }

private:
  int* m_pDestroyed;
};

// Storing also clears the map's modified flag, as the round-trip test checks, which is why the map
// is not const here.
QByteArray Store(COutputMap& map)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CArchive ar(&buffer, ARCHIVE_STORE, OUTPUTS_TEST_PATH);
  map.Serialize(ar);
  // The bytes are copied out before ar is destroyed, so everything Serialize writes must have
  // reached the buffer by now; anything held back until the archive's destructor would be lost.
  return buffer.data();
}

// The archive error cause of loading bytes into map, 0 when it loaded.
int Load(COutputMap& map, const QByteArray& bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_LOAD, OUTPUTS_TEST_PATH);
  try {
    map.Serialize(ar);
  } catch (const CArchiveException& e) {
    // An exception that names another path gives -1 instead of its cause, so each test that
    // compares the cause checks the file name along with it.
    return e.m_strFileName == OUTPUTS_TEST_PATH ? e.m_cause : -1;
  }
  return 0;
}

// Returns the concrete type so that a test can go on setting fields of an object the map already
// owns. The name must be new to the map: a refused object would be left without an owner, as the
// result of map.Add is not looked at.
template <class T> T* Add(COutputMap& map, const QString& strName)
{
  auto* pOutput = new T;
  pOutput->m_strName = strName;
  // The name has to be set before this call, since the map files the output under the name it
  // holds at that moment.
  map.Add(pOutput);
  return pOutput;
}

} // namespace

class TestOutputMap : public QObject
{
  Q_OBJECT

private slots:
  void factoryMakesEachKindWithItsDefaults_data()
  {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("target");
    QTest::newRow("file") << 1 << "file"
                          << "";
    // Serial is the one kind that starts with a target, its default port; the others start with an
    // empty one.
    QTest::newRow("serial") << 2 << "serial"
                            << "COM1";
    QTest::newRow("printer") << 3 << "printer"
                             << "";
    QTest::newRow("display") << 4 << "display"
                             << "";
  }
  void factoryMakesEachKindWithItsDefaults()
  {
    QFETCH(int, type);
    const std::unique_ptr<COutput> pOutput = CreateOutput(type);
    // Ends the test on a null result before the lines below dereference it.
    QVERIFY(pOutput);
    QCOMPARE(int(pOutput->GetType()), type);
    QFETCH(QString, typeName);
    QFETCH(QString, target);
    QCOMPARE(GetOutputTypeName(type), typeName);
    QCOMPARE(pOutput->GetTarget(), target);
    QVERIFY(pOutput->m_strName.isEmpty());
  }
  void factoryRefusesOtherCodes_data()
  {
    QTest::addColumn<int>("type");
    // 0 and 5 lie just outside the valid codes 1 to 4, and 65535 is the largest value the two-byte
    // type field of the stored form can hold.
    QTest::newRow("0") << 0;
    QTest::newRow("5") << 5;
    QTest::newRow("65535") << 65535;
  }
  void factoryRefusesOtherCodes()
  {
    QFETCH(int, type);
    QVERIFY(!CreateOutput(type));
    QCOMPARE(GetOutputTypeName(type), QStringLiteral("unknown"));
  }
  void newSerialOutputIsCom1At9600Baud8N1()
  {
    const CSerialOutput output;
    QCOMPARE(output.m_strPort, QStringLiteral("COM1"));
    QCOMPARE(output.m_nBaudRate, 9600u);
    QCOMPARE(output.m_nDataBits, quint8(8));
    QCOMPARE(output.m_nParity, quint8(0));
    // This is a code and not a count: 0 means one stop bit, 1 one and a half, 2 two.
    QCOMPARE(output.m_nStopBits, quint8(0));
    QVERIFY(!output.IsOpen());
  }

  void findMatchesTheExactName()
  {
    COutputMap map;
    CFileOutput* pLog = Add<CFileOutput>(map, QStringLiteral("Log"));
    QCOMPARE(map.Find(QStringLiteral("Log")), pLog);
    // The lookup neither folds case nor trims blanks, and a null name finds nothing while no
    // output has an empty name.
    QVERIFY(!map.Find(QStringLiteral("log")));
    QVERIFY(!map.Find(QStringLiteral("Log ")));
    QVERIFY(!map.Find(QString()));
  }
  void addRefusesANameAnotherOutputHolds()
  {
    int nDestroyed = 0;
    {
      COutputMap map;
      auto* pFirst = new CCountedOutput(QStringLiteral("Log"), &nDestroyed);
      QVERIFY(map.Add(pFirst));
      // Adding pFirst may have set the flag; clearing it lets the check below show that a refused
      // Add leaves it alone.
      map.SetModified(false);
      // The unique_ptr stays the owner throughout, because the map takes an object over only when
      // Add succeeds. A map that kept it after refusing would destroy it a second time.
      std::unique_ptr<CCountedOutput> pSecond(new CCountedOutput(QStringLiteral("Log"), &nDestroyed));
      QVERIFY(!map.Add(pSecond.get()));
      QCOMPARE(nDestroyed, 0);
      QCOMPARE(map.Find(QStringLiteral("Log")), pFirst);
      QVERIFY(!map.IsModified());
      // Filing the same object again keeps it; filing it under a second name would own it twice.
      QVERIFY(map.Add(pFirst));
      // The object now holds a name that is free in the map but is still filed under "Log", so Add
      // has to recognise the pointer and not just compare names.
      pFirst->m_strName = QStringLiteral("Other");
      QVERIFY(!map.Add(pFirst));
      QCOMPARE(map.GetCount(), 1);
      // Puts name and key back in agreement before the map is destroyed.
      pFirst->m_strName = QStringLiteral("Log");
    }
    // One destruction comes from pSecond's unique_ptr and one from the map destroying pFirst. A
    // count of 1 would mean a leak, 3 a double delete.
    QCOMPARE(nDestroyed, 2);
  }
  void removeHandsTheOutputBack()
  {
    int nDestroyed = 0;
    COutputMap map;
    // Between Add and the successful Remove both this pointer and the map hold the object. Remove
    // has to let go of it without deleting, so that only the unique_ptr destroys it at the end.
    std::unique_ptr<CCountedOutput> pLog(new CCountedOutput(QStringLiteral("Log"), &nDestroyed));
    map.Add(pLog.get());
    map.SetModified(false);
    // A name that differs in case is not found: the result is -1 and the map stays unmodified.
    QCOMPARE(map.Remove(QStringLiteral("log")), -1);
    QVERIFY(!map.IsModified());
    QCOMPARE(map.Remove(QStringLiteral("Log")), 0);
    QVERIFY(map.IsModified());
    QCOMPARE(map.GetCount(), 0);
    QCOMPARE(nDestroyed, 0);
  }
  void iterationYieldsEveryKeyOnce()
  {
    COutputMap map;
    QCOMPARE(map.GetStartPosition(), qsizetype(-1));
    // "A" and "a" are separate keys, so a lookup that ignored case would lose one of the three.
    const QStringList names = {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")};
    for (const QString& strName : names)
      Add<CPrinterOutput>(map, strName);
    QStringList seen;
    // GetNext moves nPos forward itself and sets it to -1 after the last entry, which is what ends
    // the loop.
    for (qsizetype nPos = map.GetStartPosition(); nPos != -1;) {
      QString strKey;
      const COutput* pOutput = map.GetNext(nPos, &strKey);
      QCOMPARE(pOutput->m_strName, strKey);
      seen.append(strKey);
    }
    // The order of iteration is not part of what is checked, so both lists are sorted before they
    // are compared.
    seen.sort();
    QStringList expected = names;
    expected.sort();
    QCOMPARE(seen, expected);
    // With three entries the valid positions are 0 to 2; asking at 3 must give null and reset the
    // position to -1.
    qsizetype nPastEnd = map.GetCount();
    QVERIFY(!map.GetNext(nPastEnd));
    QCOMPARE(nPastEnd, qsizetype(-1));
  }

  // Nearly every field gets a value unlike its default, so one that is dropped while storing or
  // loading shows up. The file name holds a non-ASCII letter and the x position is negative, which
  // checks text encoding and sign as well.
  void everyKindSurvivesARoundTrip()
  {
    COutputMap stored;
    Add<CFileOutput>(stored, QStringLiteral("Log"))->m_strFileName = QStringLiteral("/var/log/wägung.log");
    Add<CPrinterOutput>(stored, QStringLiteral("Tickets"))->m_strPrinterName = QStringLiteral("Label-1");
    auto* pSerial = Add<CSerialOutput>(stored, QStringLiteral("Remote"));
    pSerial->m_strPort = QStringLiteral("/dev/ttyUSB1");
    pSerial->m_nBaudRate = 19200;
    pSerial->m_nParity = 2;
    pSerial->m_nDataBits = 7;
    pSerial->m_nStopBits = 2;
    auto* pDisplay = Add<CDisplayOutput>(stored, QStringLiteral("Screen"));
    pDisplay->m_strTitle = QStringLiteral("Weights");
    pDisplay->m_bAutoClear = 1;
    pDisplay->m_nX = -100;
    pDisplay->m_nY = 50;
    QVERIFY(stored.IsModified());
    const QByteArray bytes = Store(stored);
    QVERIFY(!stored.IsModified());

    COutputMap loaded;
    QCOMPARE(Load(loaded, bytes), 0);
    QVERIFY(!loaded.IsModified());
    QCOMPARE(loaded.GetCount(), 4);
    QCOMPARE(static_cast<CFileOutput*>(loaded.Find(QStringLiteral("Log")))->m_strFileName,
             QStringLiteral("/var/log/wägung.log"));
    QCOMPARE(loaded.Find(QStringLiteral("Tickets"))->GetTarget(), QStringLiteral("Label-1"));
    const auto* pSerialIn = static_cast<CSerialOutput*>(loaded.Find(QStringLiteral("Remote")));
    // The static_cast above checks nothing at run time, so the type is compared before any serial
    // field is read.
    QCOMPARE(pSerialIn->GetType(), OUTPUT_TYPE_SERIAL);
    QCOMPARE(pSerialIn->m_strPort, QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(pSerialIn->m_nBaudRate, 19200u);
    QCOMPARE(pSerialIn->m_nParity, quint8(2));
    QCOMPARE(pSerialIn->m_nDataBits, quint8(7));
    QCOMPARE(pSerialIn->m_nStopBits, quint8(2));
    const auto* pDisplayIn = static_cast<CDisplayOutput*>(loaded.Find(QStringLiteral("Screen")));
    QCOMPARE(pDisplayIn->GetType(), OUTPUT_TYPE_DISPLAY);
    QCOMPARE(pDisplayIn->m_strTitle, QStringLiteral("Weights"));
    QCOMPARE(pDisplayIn->m_bAutoClear, 1);
    QCOMPARE(pDisplayIn->m_nX, -100);
    QCOMPARE(pDisplayIn->m_nY, 50);
    // Storing the loaded map again must give identical bytes, which covers the order of the
    // entries as well as their fields.
    QCOMPARE(Store(loaded), bytes);
  }
  void storedBytesFollowTheFileLayout_data()
  {
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    // Numbers are little-endian and a text is a length byte followed by its characters. Read in
    // order: count 1, type 2, "Log" as 03 4c 6f 67, 8 data bits, a zero byte, "COM2" as 04 43 4f
    // 4d 32, the baud rate 80 25 00 00, which is 0x2580 or 9600, and a last zero byte. The two
    // zero bytes are parity and stop bits, both 0 by default.
    QTest::newRow("serial Log on COM2") << 2
                                        << QByteArray::fromHex("01000000"
                                                               "0200"
                                                               "034c6f67"
                                                               "08"
                                                               "00"
                                                               "04434f4d32"
                                                               "80250000"
                                                               "00");
    QTest::newRow("file") << 1
                          << QByteArray::fromHex("01000000"
                                                 "0100"
                                                 "034c6f67"
                                                 "00");
    QTest::newRow("printer") << 3
                             << QByteArray::fromHex("01000000"
                                                    "0300"
                                                    "034c6f67"
                                                    "00");
    // After the empty title come four bytes for the auto-clear flag and eight for the position,
    // four for each coordinate.
    QTest::newRow("display") << 4
                             << QByteArray::fromHex("01000000"
                                                    "0400"
                                                    "034c6f67"
                                                    "00"
                                                    "00000000"
                                                    "0000000000000000");
  }
  void storedBytesFollowTheFileLayout()
  {
    QFETCH(int, type);
    COutputMap map;
    std::unique_ptr<COutput> pOutput = CreateOutput(type);
    pOutput->m_strName = QStringLiteral("Log");
    // COM1 is the default, so another port shows that the stored text comes from the field.
    if (type == OUTPUT_TYPE_SERIAL)
      static_cast<CSerialOutput*>(pOutput.get())->m_strPort = QStringLiteral("COM2");
    map.Add(pOutput.release());
    QFETCH(QByteArray, bytes);
    QCOMPARE(Store(map), bytes);
  }
  void loadingFailsOnBadData_data()
  {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cause");
    // An unknown type code ends the load with badSchema, as nothing tells how long such an entry
    // would be.
    QTest::newRow("type 0") << QByteArray::fromHex("01000000"
                                                   "0000"
                                                   "034c6f67")
                            << int(CArchiveException::badSchema);
    QTest::newRow("type 5") << QByteArray::fromHex("01000000"
                                                   "0500"
                                                   "034c6f67")
                            << int(CArchiveException::badSchema);
    QTest::newRow("no count") << QByteArray() << int(CArchiveException::endOfFile);
    // The length byte promises three characters and only two follow.
    QTest::newRow("cut name") << QByteArray::fromHex("01000000"
                                                     "0100"
                                                     "034c6f")
                              << int(CArchiveException::endOfFile);
    // The count claims 4294967295 entries and the data holds one, a file output with empty texts.
    // Loading must read entry by entry until the data runs out, and must not reserve room for the
    // claimed number first.
    QTest::newRow("huge count") << QByteArray::fromHex("ffffffff"
                                                       "0100"
                                                       "00"
                                                       "00")
                                << int(CArchiveException::endOfFile);
    // Three of the eight position bytes are there, so the load breaks off inside the last fields
    // of an entry.
    QTest::newRow("cut position") << QByteArray::fromHex("01000000"
                                                         "0400"
                                                         "00"
                                                         "00"
                                                         "00000000"
                                                         "000000")
                                  << int(CArchiveException::endOfFile);
  }
  void loadingFailsOnBadData()
  {
    QFETCH(QByteArray, bytes);
    QFETCH(int, cause);
    COutputMap map;
    QCOMPARE(Load(map, bytes), cause);
  }
  void loadingKeepsTheLaterOfTwoOutputsWithOneName()
  {
    COutputMap map;
    // Two entries share the name "Log": a file output with target "a", then a printer with target
    // "b". Unlike Add, which refuses a taken name, loading replaces the earlier output.
    QCOMPARE(Load(map, QByteArray::fromHex("02000000"
                                           "0100"
                                           "034c6f67"
                                           "0161"
                                           "0300"
                                           "034c6f67"
                                           "0162")),
             0);
    QCOMPARE(map.GetCount(), 1);
    QCOMPARE(map.Find(QStringLiteral("Log"))->GetType(), OUTPUT_TYPE_PRINTER);
    QCOMPARE(map.Find(QStringLiteral("Log"))->GetTarget(), QStringLiteral("b"));
  }
  void emptySectionLoadsAnEmptyMap()
  {
    COutputMap map;
    // A section without outputs still has its four-byte count; with no bytes at all the load
    // fails, as the "no count" row shows.
    QCOMPARE(Load(map, QByteArray::fromHex("00000000")), 0);
    QCOMPARE(map.GetCount(), 0);
  }
};

QTEST_GUILESS_MAIN(TestOutputMap)
#include "tst_outputmap.moc"
