/*
 * Checks that the spool keeps blocks in order, on disk across a close and reopen, and in memory
 * when it cannot have the file. Most tests fill a spool in an inner scope, let its destructor
 * release the file, and open a second spool on the same path to see what was kept. The scope
 * matters because a file has one owner at a time.
 */
#include "core/output/OutputSpool.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The number in the text makes each block distinct, so a lost, repeated or reordered one shows in
// a comparison.
QByteArray Block(int nIndex)
{
  return "block " + QByteArray::number(nIndex) + "\r\n";
}

// Empties the spool: each block is copied out before PopFront discards it, so a second call
// returns nothing.
QList<QByteArray> Drain(COutputSpool& spool)
{
  QList<QByteArray> blocks;
  while (!spool.IsEmpty()) {
    blocks << spool.Front();
    spool.PopFront();
  }
  return blocks;
}

} // namespace

class TestOutputSpool : public QObject
{
  Q_OBJECT

private slots:
  // Runs before each test and data row. They share one directory, so each test uses a file name of
  // its own.
  void init() { QVERIFY(m_dir.isValid()); }

  void blocksSurviveInOrderWithoutTheDeliveredOnes()
  {
    const QString strPath = m_dir.filePath(QStringLiteral("order.spool"));
    {
      COutputSpool spool;
      QVERIFY(spool.Open(strPath));
      for (int n = 0; n < 5; ++n)
        QCOMPARE(spool.Push(Block(n)), SPOOL_KEPT_ON_DISK);
      spool.PopFront();
      spool.PopFront();
    }
    {
      COutputSpool again;
      QVERIFY(again.Open(strPath));
      QCOMPARE(again.GetMemoryOnlyCount(), 0);
      // Blocks 0 to 4 went in and two were popped, so the reopened spool starts at block 2.
      QCOMPARE(Drain(again), (QList<QByteArray>{Block(2), Block(3), Block(4)}));
    }
    // Delivered to the end, the file holds nothing for a later start.
    COutputSpool empty;
    QVERIFY(empty.Open(strPath));
    QVERIFY(empty.IsEmpty());
  }

  void boundedKeepingTheOldest()
  {
    const QString strPath = m_dir.filePath(QStringLiteral("full.spool"));
    {
      COutputSpool spool;
      QVERIFY(spool.Open(strPath));
      for (int n = 0; n < OUTPUT_SPOOL_MAX_BLOCKS; ++n)
        QCOMPARE(spool.Push(Block(n)), SPOOL_KEPT_ON_DISK);
      // A full spool refuses the new block and does not push out the oldest.
      QCOMPARE(spool.Push(Block(-1)), SPOOL_FULL);
      QCOMPARE(spool.GetCount(), OUTPUT_SPOOL_MAX_BLOCKS);
    }
    COutputSpool again;
    QVERIFY(again.Open(strPath));
    const QList<QByteArray> blocks = Drain(again);
    QCOMPARE(blocks.size(), OUTPUT_SPOOL_MAX_BLOCKS);
    QCOMPARE(blocks.first(), Block(0));
    QCOMPARE(blocks.last(), Block(OUTPUT_SPOOL_MAX_BLOCKS - 1));
  }

  void damageAtTheEndIsDropped_data()
  {
    QTest::addColumn<QByteArray>("tail");
    // A record starts with a four-byte little-endian length. Here it says 32 and only four bytes
    // follow. The sizes are passed explicitly because the data contains zero bytes.
    QTest::newRow("block cut short") << QByteArray("\x20\x00\x00\x00half", 8);
    QTest::newRow("length cut short") << QByteArray("\x20\x00", 2);
    QTest::newRow("absurd length") << QByteArray("\xff\xff\xff\xff", 4);
  }
  void damageAtTheEndIsDropped()
  {
    QFETCH(QByteArray, tail);
    const QString strPath = m_dir.filePath(QStringLiteral("cut.spool"));
    // The rows share this file name, so what the previous row left is removed first.
    QFile::remove(strPath);
    {
      COutputSpool spool;
      QVERIFY(spool.Open(strPath));
      spool.Push(Block(0));
      spool.Push(Block(1));
    }
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::Append));
    file.write(tail);
    file.close();
    COutputSpool again;
    QVERIFY(again.Open(strPath));
    // Pushing before draining shows that the spool still writes to disk after it has dropped the
    // damaged tail.
    QCOMPARE(again.Push(Block(2)), SPOOL_KEPT_ON_DISK);
    QCOMPARE(Drain(again), (QList<QByteArray>{Block(0), Block(1), Block(2)}));
  }

  void aSecondOwnerKeepsItsBlocksInMemory()
  {
    const QString strPath = m_dir.filePath(QStringLiteral("shared.spool"));
    COutputSpool first;
    QVERIFY(first.Open(strPath));
    first.Push(Block(0));
    COutputSpool second;
    QVERIFY(!second.Open(strPath));
    QVERIFY(second.IsEmpty());
    // Without the file the spool still takes blocks, but they last only as long as the object
    // does.
    QCOMPARE(second.Push(Block(9)), SPOOL_KEPT_IN_MEMORY);
    QCOMPARE(second.GetMemoryOnlyCount(), 1);
    // The first owner's content is untouched by the second one's failed Open and its Push.
    QCOMPARE(Drain(first), QList<QByteArray>{Block(0)});
  }

private:
  QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestOutputSpool)
#include "tst_outputspool.moc"
