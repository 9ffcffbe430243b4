/*
 * Tests the table of scale records at addresses 1 to 99 and the binary form it is stored in.
 * StoreTable and LoadTable run the table through an archive over an in-memory buffer, so the tests
 * can compare exact bytes. A record has a stored part (name, flags, refresh time, frame position)
 * and a live part (lamps, display text, limits, communication error). The live part must neither
 * reach the bytes nor be changed by a load.
 */
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/doc/ScaleTable.h"

#include <QBuffer>
#include <QTest>
#include <limits>
#include <utility>

namespace {

// One length byte for an empty name, then four 4-byte numbers (flags, refresh time, frame x, frame
// y): 1 + 4 * 4 = 17. The short ASCII names used here add one byte per character.
constexpr qsizetype SCALE_FREE_RECORD_BYTES = 17;

// The table is not const because storing clears its modified flag. The bytes are taken while the
// archive still exists, so SerializeAll must have passed them on to the buffer before it returns.
QByteArray StoreTable(CScaleTable& table)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CArchive ar(&buffer, ARCHIVE_STORE);
  table.SerializeAll(ar);
  return buffer.data();
}

// The cause loading failed with, or 0 when it succeeded.
int LoadTable(CScaleTable& table, const QByteArray& bytes)
{
  QBuffer buffer;
  // QBuffer ignores setData once it is open, so the bytes go in first.
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_LOAD);
  try {
    table.SerializeAll(ar);
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  // Leftover bytes give -1, so a load that reads less than the store wrote does not count as
  // success.
  return buffer.atEnd() ? 0 : -1;
}

// A record whose live state differs from the initial one in every field.
void FillLiveState(CScale& scale)
{
  scale.m_bCommError = 1;
  // The thirteen lamps get thirteen different powers of two, so a copy that swaps or drops one
  // shows up when Lamps is compared.
  scale.m_bUnder = 1;
  scale.m_bUnder2 = 2;
  scale.m_bOver = 4;
  scale.m_bOver2 = 8;
  scale.m_bAccept = 16;
  scale.m_bNet = 128;
  scale.m_bMotion = 32;
  scale.m_bZero = 64;
  scale.m_bNegative = 256;
  scale.m_bKg = 512;
  scale.m_bG = 1024;
  scale.m_bLb = 2048;
  scale.m_bOz = 4096;
  scale.m_strDisplay = QStringLiteral("-12.50");
  scale.m_over.m_dValue = 20.0;
  scale.m_over.m_bValid = 1;
  scale.m_under.m_dValue = 10.0;
  scale.m_under.m_bValid = 1;
  scale.m_tare.m_dValue = 1.0;
  scale.m_tare.m_bValid = 1;
  scale.m_nLimitDecimals = 2;
}

QList<qint32> Lamps(const CScale& scale)
{
  return {scale.m_bUnder, scale.m_bUnder2, scale.m_bOver, scale.m_bOver2,    scale.m_bAccept,
          scale.m_bNet,   scale.m_bMotion, scale.m_bZero, scale.m_bNegative, scale.m_bKg,
          scale.m_bG,     scale.m_bLb,     scale.m_bOz};
}

// Units and the weights' own decimals are left out. Comparing doubles with == works because the
// values are copied, not calculated.
bool SameLimits(const CScale& a, const CScale& b)
{
  return a.m_over.m_dValue == b.m_over.m_dValue && a.m_under.m_dValue == b.m_under.m_dValue &&
         a.m_tare.m_dValue == b.m_tare.m_dValue && a.m_over.m_bValid == b.m_over.m_bValid &&
         a.m_under.m_bValid == b.m_under.m_bValid && a.m_tare.m_bValid == b.m_tare.m_bValid &&
         a.m_nLimitDecimals == b.m_nLimitDecimals;
}

} // namespace

class TestScaleTable : public QObject
{
  Q_OBJECT

private slots:
  void newTableHoldsFreeRecords();
  void getScale_data();
  void getScale();
  void recordBytes_data();
  void recordBytes();
  void storeWritesEveryRecord();
  void loadKeepsLiveState();
  void cutFileFails_data();
  void cutFileFails();
  void assignCopiesOnlyItsPart();
};

void TestScaleTable::newTableHoldsFreeRecords()
{
  CScaleTable table;
  QCOMPARE(table.GetCount(), 99);
  QCOMPARE(table.GetFirstAddress(), 1);
  QCOMPARE(table.IsModified(), 0);
  for (int nAddress = 1; nAddress <= 99; ++nAddress) {
    const CScale* pScale = table.GetScale(nAddress);
    QVERIFY(pScale);
    QCOMPARE(pScale->m_pView, nullptr);
    QCOMPARE(pScale->m_nFlags, 0u);
    QCOMPARE(pScale->m_strName, QString());
    QCOMPARE(pScale->m_nRefreshMs, 500u);
    QCOMPARE(pScale->m_ptFrame, QPoint(0, 0));
    QCOMPARE(pScale->m_bCommError, 0);
    QCOMPARE(Lamps(*pScale), QList<qint32>(13, 0));
    QCOMPARE(pScale->m_strDisplay, QString());
    for (const CWeightValue* pValue : {&pScale->m_over, &pScale->m_under, &pScale->m_tare}) {
      QCOMPARE(pValue->m_nUnit, quint8(WEIGHT_UNIT_NONE));
      QCOMPARE(pValue->m_bValid, 0);
    }
    QCOMPARE(pScale->m_nLimitDecimals, 0);
  }
}

void TestScaleTable::getScale_data()
{
  QTest::addColumn<int>("nAddress");
  QTest::addColumn<int>("nIndex"); // -1: no record
  QTest::newRow("0") << 0 << -1;
  QTest::newRow("1") << 1 << 0;
  QTest::newRow("50") << 50 << 49;
  QTest::newRow("99") << 99 << 98;
  QTest::newRow("100") << 100 << -1;
  QTest::newRow("-1") << -1 << -1;
  // Subtracting 1 from the smallest int overflows, so the range has to be checked before the
  // address becomes an index.
  QTest::newRow("most negative") << std::numeric_limits<int>::min() << -1;
  QTest::newRow("largest") << std::numeric_limits<int>::max() << -1;
}

void TestScaleTable::getScale()
{
  QFETCH(int, nAddress);
  QFETCH(int, nIndex);
  CScaleTable table;
  const CScale* pFirst = table.GetScale(1);
  // Address 50 must give pFirst + 49, which also requires the records to lie side by side in
  // address order.
  QCOMPARE(table.GetScale(nAddress), nIndex < 0 ? nullptr : pFirst + nIndex);
  QCOMPARE(std::as_const(table).GetScale(nAddress), table.GetScale(nAddress));
}

void TestScaleTable::recordBytes_data()
{
  QTest::addColumn<QString>("strName");
  QTest::addColumn<uint>("nFlags");
  QTest::addColumn<uint>("nRefreshMs");
  QTest::addColumn<QPoint>("ptFrame");
  QTest::addColumn<QByteArray>("bytes");
  // Numbers take 4 bytes, lowest byte first: 500 is 0x1f4 and becomes f4010000. The spaces just
  // separate the fields, since fromHex skips them.
  QTest::newRow("free with defaults")
      << QString() << 0u << 500u << QPoint(0, 0) << QByteArray("00 00000000 f4010000 00000000 00000000");
  QTest::newRow("configured, shown") << "Silo 3" << 9u << 2000u << QPoint(120, 40)
                                     << QByteArray("0653696c6f2033 09000000 d0070000 78000000 28000000");
  // Positions are signed: -10 is stored in two's complement as f6ffffff.
  QTest::newRow("negative position") << "A" << 11u << 30000u << QPoint(-10, -1)
                                     << QByteArray("0141 0b000000 30750000 f6ffffff ffffffff");
  QTest::newRow("freed, name kept") << "Old" << 0u << 2000u << QPoint(5, 6)
                                    << QByteArray("034f6c64 00000000 d0070000 05000000 06000000");
}

void TestScaleTable::recordBytes()
{
  QFETCH(QString, strName);
  QFETCH(uint, nFlags);
  QFETCH(uint, nRefreshMs);
  QFETCH(QPoint, ptFrame);
  QFETCH(QByteArray, bytes);
  const QByteArray expected = QByteArray::fromHex(bytes);

  CScale scale;
  scale.m_strName = strName;
  scale.m_nFlags = nFlags;
  scale.m_nRefreshMs = nRefreshMs;
  scale.m_ptFrame = ptFrame;
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  CArchive store(&out, ARCHIVE_STORE);
  scale.Serialize(store);
  QCOMPARE(out.data().toHex(), expected.toHex());

  // Loads from the expected bytes, not from what was just stored, so an error made alike in both
  // directions is still caught.
  CScale loaded;
  QBuffer in;
  in.setData(expected);
  in.open(QIODevice::ReadOnly);
  CArchive load(&in, ARCHIVE_LOAD);
  loaded.Serialize(load);
  QCOMPARE(loaded.m_strName, strName);
  QCOMPARE(loaded.m_nFlags, nFlags);
  QCOMPARE(loaded.m_nRefreshMs, nRefreshMs);
  QCOMPARE(loaded.m_ptFrame, ptFrame);
  QVERIFY(in.atEnd());
}

void TestScaleTable::storeWritesEveryRecord()
{
  CScaleTable table;
  CScale* pSeven = table.GetScale(7);
  pSeven->m_strName = QStringLiteral("Line 7");
  pSeven->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
  pSeven->m_ptFrame = QPoint(30, 60);
  // A removed indicator keeps its name and rate in its free record.
  CScale* pRemoved = table.GetScale(12);
  pRemoved->m_strName = QStringLiteral("Gone");
  pRemoved->m_nRefreshMs = 2000;
  table.GetScale(99)->m_nFlags = SCALE_DETECTED;
  // Set beforehand so that the check after storing sees the flag being cleared, not merely still
  // 0.
  table.SetModified(1);

  const QByteArray bytes = StoreTable(table);
  QCOMPARE(table.IsModified(), 0);
  QCOMPARE(bytes.size(), 99 * SCALE_FREE_RECORD_BYTES + 6 + 4);
  // Address 7 follows six nameless records, so it starts at byte 6 * 17 = 102.
  QCOMPARE(bytes.mid(6 * SCALE_FREE_RECORD_BYTES, 7), QByteArray("\x06Line 7"));
  QCOMPARE(bytes.left(SCALE_FREE_RECORD_BYTES).toHex(), QByteArray("0000000000f40100000000000000000000"));

  CScaleTable loaded;
  loaded.SetModified(1);
  QCOMPARE(LoadTable(loaded, bytes), 0);
  QCOMPARE(loaded.IsModified(), 0);
  for (int nAddress = 1; nAddress <= 99; ++nAddress) {
    const CScale* pStored = table.GetScale(nAddress);
    const CScale* pLoaded = loaded.GetScale(nAddress);
    QCOMPARE(pLoaded->m_strName, pStored->m_strName);
    QCOMPARE(pLoaded->m_nFlags, pStored->m_nFlags);
    QCOMPARE(pLoaded->m_nRefreshMs, pStored->m_nRefreshMs);
    QCOMPARE(pLoaded->m_ptFrame, pStored->m_ptFrame);
  }
  QCOMPARE(loaded.GetScale(12)->m_strName, QStringLiteral("Gone"));
  QCOMPARE(loaded.GetScale(12)->m_nRefreshMs, 2000u);
}

void TestScaleTable::loadKeepsLiveState()
{
  CScaleTable source;
  // These live fields must not show up in the bytes; the name set next is the one stored field
  // that differs from a new record.
  FillLiveState(*source.GetScale(3));
  source.GetScale(3)->m_strName = QStringLiteral("Three");
  const QByteArray bytes = StoreTable(source);

  CScaleTable fresh;
  QCOMPARE(LoadTable(fresh, bytes), 0);
  const CScale initial;
  const CScale* pThree = fresh.GetScale(3);
  QCOMPARE(pThree->m_strName, QStringLiteral("Three"));
  QCOMPARE(pThree->m_bCommError, 0);
  QCOMPARE(Lamps(*pThree), Lamps(initial));
  QCOMPARE(pThree->m_strDisplay, QString());
  QVERIFY(SameLimits(*pThree, initial));

  // This table already has live state at address 3 when it loads, and the load must leave that
  // state as it is.
  CScaleTable live;
  FillLiveState(*live.GetScale(3));
  QCOMPARE(LoadTable(live, bytes), 0);
  CScale expected;
  FillLiveState(expected);
  QCOMPARE(live.GetScale(3)->m_bCommError, 1);
  QCOMPARE(Lamps(*live.GetScale(3)), Lamps(expected));
  QCOMPARE(live.GetScale(3)->m_strDisplay, expected.m_strDisplay);
  QVERIFY(SameLimits(*live.GetScale(3), expected));
}

void TestScaleTable::cutFileFails_data()
{
  QTest::addColumn<int>("nBytes");
  QTest::newRow("empty") << 0;
  QTest::newRow("in the first record") << 9;
  // 98 * 17 + 13 = 1679 bytes end after frame x of the last record, with its frame y missing.
  QTest::newRow("in a frame position") << 98 * int(SCALE_FREE_RECORD_BYTES) + 13;
  QTest::newRow("one byte short") << 99 * int(SCALE_FREE_RECORD_BYTES) - 1;
}

void TestScaleTable::cutFileFails()
{
  QFETCH(int, nBytes);
  CScaleTable source;
  const QByteArray bytes = StoreTable(source).left(nBytes);
  CScaleTable loaded;
  loaded.SetModified(1);
  QCOMPARE(LoadTable(loaded, bytes), int(CArchiveException::endOfFile));
  // The flag may be cleared only once the last record has been read, so a failed load leaves it at
  // 1.
  QCOMPARE(loaded.IsModified(), 1);
}

void TestScaleTable::assignCopiesOnlyItsPart()
{
  CScale source;
  FillLiveState(source);
  source.m_strName = QStringLiteral("Source");
  source.m_nFlags = SCALE_CONFIGURED;

  CScale status;
  status.AssignStatus(source);
  QCOMPARE(Lamps(status), Lamps(source));
  QCOMPARE(status.m_strDisplay, source.m_strDisplay);
  QVERIFY(SameLimits(status, CScale()));

  CScale limits;
  limits.AssignLimits(source);
  QVERIFY(SameLimits(limits, source));
  QCOMPARE(Lamps(limits), Lamps(CScale()));
  QCOMPARE(limits.m_strDisplay, QString());

  // Neither assignment may carry over the name, the flags or the communication error, although the
  // source has set them.
  for (const CScale* pTarget : {&status, &limits}) {
    QCOMPARE(pTarget->m_strName, QString());
    QCOMPARE(pTarget->m_nFlags, 0u);
    QCOMPARE(pTarget->m_bCommError, 0);
  }
}

QTEST_GUILESS_MAIN(TestScaleTable)
#include "tst_scaletable.moc"
