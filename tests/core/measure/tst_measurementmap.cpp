/*
 * Tests the named collection of measurements: who owns an object at each moment, how it is walked,
 * and how it is stored and loaded. Ownership is followed with a counter that each test object
 * raises in its destructor, so a leak or an early delete shows up as a wrong number. The stream
 * tests go through a registry, because loading reads a leader number first and needs the registry
 * to create the object that then reads its own data.
 */
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/measure/MeasLeaderHost.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"

#include <QBuffer>
#include <QtTest>

namespace {

// The counter belongs to the test and is written from the destructor, so it has to outlive each
// object and the map holding it.
class CCountedMeasurement : public CMeasurement
{
public:
  CCountedMeasurement(const QString& strName, int* pDestroyed)
      : CMeasurement(nullptr), m_pDestroyed(pDestroyed)
  {
    m_strName = strName;
  }
  ~CCountedMeasurement() override { ++*m_pDestroyed; }
  int OnReading(int, const QString&, CWeightValue, CWeightValue, CWeightValue, CReadingExtra*) override
  {
    return 0;
  }
  int Configure() override { return 0; }
  quint16 GetLeaderId() const override { return 1; }
  void Serialize(CArchive&) override {}

private:
  int* m_pDestroyed;
};

class CNullHost : public CMeasLeaderHost
{
public:
  int GetFirstAddress() const override { return 1; }
  int GetLastAddress() const override { return 99; }
  QString GetScaleName(int) const override { return QString(); }
  int GetOutputNames(QStringList&) const override { return 0; }
  int WriteOutput(const QString&, const char*, quint32) override { return -1; }
  void SetModified() override {}
  int SendLimits(int, const CWeightValue*, const CWeightValue*, const CWeightValue*) override { return 0; }
};

QStringList Names(const CMeasurementMap& map)
{
  QStringList names;
  // The loop has no step of its own: GetNext returns the object at the position and moves the
  // position on, to -1 after the last one. An empty map starts at -1, so the body never runs.
  for (qsizetype nPosition = map.GetStartPosition(); nPosition >= 0;)
    names << map.GetNext(nPosition)->m_strName;
  return names;
}

} // namespace

class tst_MeasurementMap : public QObject
{
  Q_OBJECT

private slots:
  void collection();
  void serialize();
  void unknownLeaderWithoutPrompt();
};

void tst_MeasurementMap::collection()
{
  // Declared outside the block so that it can still be read after the map's destructor has run at
  // the end of the block.
  int nDestroyed = 0;
  {
    CMeasurementMap map;
    QCOMPARE(map.GetStartPosition(), qsizetype(-1));
    auto* pWeigh = new CCountedMeasurement(QStringLiteral("Weigh"), &nDestroyed);
    map.Add(pWeigh);
    QVERIFY(map.IsModified());
    // Names are case-sensitive here, so "weigh" gets its own row beside "Weigh", and looking up
    // "WEIGH" finds nothing.
    map.Add(new CCountedMeasurement(QStringLiteral("weigh"), &nDestroyed));
    map.Add(new CCountedMeasurement(QStringLiteral("count"), &nDestroyed));
    QCOMPARE(map.Find(QStringLiteral("Weigh")), pWeigh);
    QCOMPARE(map.Find(QStringLiteral("WEIGH")), nullptr);
    QStringList names = Names(map);
    names.sort();
    QCOMPARE(names, (QStringList{"Weigh", "count", "weigh"}));

    // Filing the same object again keeps it; another object under its name is refused, and the
    // object a row holds is never destroyed by it.
    QVERIFY(map.Add(pWeigh));
    QCOMPARE(nDestroyed, 0);
    auto* pRival = new CCountedMeasurement(QStringLiteral("Weigh"), &nDestroyed);
    QVERIFY(!map.Add(pRival));
    QCOMPARE(map.Find(QStringLiteral("Weigh")), pWeigh);
    // A refused object stays with the caller, which has to delete it.
    delete pRival;
    QCOMPARE(nDestroyed, 1);
    QCOMPARE(map.GetCount(), 3);

    CMeasurement* pCount = map.Find(QStringLiteral("count"));
    map.SetModified(false);
    // Remove takes the row out without destroying the object, so the count stays at 1 and the
    // caller deletes it through the pointer fetched beforehand. A name that isn't there gives -1.
    QCOMPARE(map.Remove(QStringLiteral("count")), 0);
    QCOMPARE(map.Remove(QStringLiteral("count")), -1);
    QCOMPARE(nDestroyed, 1);
    delete pCount;
    QCOMPARE(nDestroyed, 2);

    // Two rows are left, so position 5 is out of range: the result is null and the position is set
    // to -1, which also ends a loop such as the one in Names.
    qsizetype nPosition = 5;
    QCOMPARE(map.GetNext(nPosition), nullptr);
    QCOMPARE(nPosition, qsizetype(-1));

    map.SetModified(true);
    // Unlike Remove, this destroys the objects: the two left raise the count from 2 to 4. The flag
    // was set just before so that clearing it can be seen.
    map.RemoveAll();
    QCOMPARE(nDestroyed, 4);
    QVERIFY(!map.IsModified());
    map.Add(new CCountedMeasurement(QStringLiteral("left"), &nDestroyed));
  }
  // The fifth is "left", destroyed by the map's own destructor.
  QCOMPARE(nDestroyed, 5);
}

void tst_MeasurementMap::serialize()
{
  CNullHost host;
  CMeasLeaderRegistry registry;
  registry.Scan(&host, {QStringLiteral(WEVO_TEST_LEADER_DIR "/testleader.mlp")});
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  {
    CMeasurementMap map;
    // Added with beta first, while the stored bytes and the reloaded map are both expected to
    // start with alpha.
    for (const char* pszName : {"beta", "alpha"}) {
      CMeasurement* pMeasurement = registry.CreateInstance(7001);
      pMeasurement->m_strName = QString::fromLatin1(pszName);
      map.Add(pMeasurement);
    }
    CArchive ar(&buffer, ARCHIVE_STORE);
    // Expected start of the stream: count 2 in four bytes, low byte first, then 7001 in two bytes
    // as 59 1b (0x1b59), then length 5 and "alpha", 12 bytes in all.
    map.Serialize(ar, registry, nullptr, QString());
    QVERIFY(!map.IsModified());
  }
  // Count, then per object its leader number ahead of the object's own data (its name first).
  QCOMPARE(buffer.data().left(12), QByteArray("\x02\0\0\0\x59\x1b\x05"
                                              "alpha",
                                              12));

  buffer.seek(0);
  // Declared after the registry, so the loaded objects are destroyed while their module is still
  // loaded.
  CMeasurementMap map;
  map.SetModified(true);
  CArchive ar(&buffer, ARCHIVE_LOAD);
  map.Serialize(ar, registry, nullptr, QString());
  QCOMPARE(Names(map), (QStringList{"alpha", "beta"}));
  QVERIFY(!map.IsModified());
  // The host isn't part of the stored data; a loaded object gets it from the registry that creates
  // it.
  QCOMPARE(map.Find(QStringLiteral("alpha"))->m_pHost, &host);
}

void tst_MeasurementMap::unknownLeaderWithoutPrompt()
{
  CMeasLeaderRegistry registry;
  QBuffer buffer;
  // One object with leader number 7001, which this registry doesn't know as it has scanned
  // nothing. The data ends there, so the error has to be raised before any object data is read.
  // The explicit length keeps the zero bytes.
  buffer.setData(QByteArray("\x01\0\0\0"
                            "\x59\x1b",
                            6));
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_LOAD);
  CMeasurementMap map;
  try {
    map.Serialize(ar, registry, nullptr, QStringLiteral("/tmp/doc-x.rv3"));
    QFAIL("loaded a measurement of an unknown leader");
  } catch (const CArchiveException& e) {
    QCOMPARE(e.m_cause, int(CArchiveException::badClass));
    QCOMPARE(e.m_strFileName, QStringLiteral("/tmp/doc-x.rv3"));
  }
  // The failed load leaves no half-made row behind.
  QCOMPARE(map.GetCount(), 0);
}

QTEST_GUILESS_MAIN(tst_MeasurementMap)
#include "tst_measurementmap.moc"
