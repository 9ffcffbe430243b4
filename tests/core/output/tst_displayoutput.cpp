/*
 * Drives a CDisplayOutput with a CRecordingWindow in place of a real window and compares the text
 * the output keeps with the text the window was given. Attach hands the window over and keeps a
 * borrowed pointer for the checks, while Write, Store and Load wrap the byte and archive calls.
 * Text and title belong to the output, so they must survive a window that is hidden, missing or
 * attached late. Each test builds its own output, so no state passes from one test to the next.
 */
#include "core/doc/Archive.h"
#include "core/output/DisplayOutput.h"
#include "core/output/DisplayOutputWindow.h"
#include "tests/core/output/RecordingWindow.h"

#include <QBuffer>
#include <QTest>

namespace {

CRecordingWindow* Attach(CDisplayOutput& output)
{
  auto pWindow = std::make_unique<CRecordingWindow>();
  // The raw pointer has to be taken before the move, which leaves pWindow empty. The output holds
  // the window from then on, so the pointer is good only while that output lives.
  CRecordingWindow* pRaw = pWindow.get();
  output.SetWindow(std::move(pWindow));
  return pRaw;
}

int Write(CDisplayOutput& output, const QByteArray& bytes)
{
  return output.Write(bytes.constData(), static_cast<quint32>(bytes.size()));
}

QByteArray Store(CDisplayOutput& output)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CArchive ar(&buffer, ARCHIVE_STORE);
  output.Serialize(ar);
  // The bytes are copied while the archive still exists, so Serialize must have put everything
  // into the buffer by now; data held back until the archive is destroyed would be missing.
  return buffer.data();
}

void Load(CDisplayOutput& output, const QByteArray& bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_LOAD);
  output.Serialize(ar);
}

} // namespace

class TestDisplayOutput : public QObject
{
  Q_OBJECT

private slots:
  void writesAppendTheTextWithoutBraces()
  {
    CDisplayOutput output;
    CRecordingWindow* pWindow = Attach(output);
    QCOMPARE(Write(output, "12.5 kg\r\n"), 0);
    // The literal is split because a hex escape swallows every hex digit after it: the e of the
    // next part would become part of \x9f. The bytes are UTF-8 for ü and ß.
    QCOMPARE(Write(output, "Gr\xc3\xbc\xc3\x9f"
                           "e {x}"),
             0);
    QCOMPARE(output.GetText(), QStringLiteral("12.5 kg\r\nGrüße {x}"));
    QCOMPARE(pWindow->m_strText, output.GetText());
    // One activation for each of the two writes.
    QCOMPARE(pWindow->m_nActivations, 2);
  }
  void autoClearKeepsOnlyTheLastBlock()
  {
    CDisplayOutput output;
    output.m_bAutoClear = 1;
    CRecordingWindow* pWindow = Attach(output);
    QCOMPARE(Write(output, "A"), 0);
    QCOMPARE(Write(output, "B"), 0);
    QCOMPARE(output.GetText(), QStringLiteral("B"));
    QCOMPARE(pWindow->m_strText, QStringLiteral("B"));
  }
  void nearTheLimitEachWriteDropsItsLengthPlusOneFromTheFront_data()
  {
    QTest::addColumn<qsizetype>("before");
    QTest::addColumn<qsizetype>("block");
    QTest::addColumn<qsizetype>("removed");
    // Room after the write: limit - before - block; below block + 1 the oldest characters go.
    QTest::newRow("room enough") << DISPLAY_OUTPUT_TEXT_LIMIT - 21 << qsizetype(10) << qsizetype(0);
    // With L for the limit, the row above leaves L - (L - 21) - 10 = 11, exactly block + 1, so
    // nothing goes. Here only 10 are left, one too few, and 10 + 1 = 11 characters go.
    QTest::newRow("room one short") << DISPLAY_OUTPUT_TEXT_LIMIT - 20 << qsizetype(10) << qsizetype(11);
    QTest::newRow("text full") << DISPLAY_OUTPUT_TEXT_LIMIT << qsizetype(10) << qsizetype(11);
    // Block + 1 would be L - 1, but only 5 old characters exist, so the removal ends at 5.
    QTest::newRow("block fills the display") << qsizetype(5) << DISPLAY_OUTPUT_TEXT_LIMIT - 2 << qsizetype(5);
    QTest::newRow("block longer than the display")
        << qsizetype(100) << DISPLAY_OUTPUT_TEXT_LIMIT + 50 << qsizetype(100);
  }
  void nearTheLimitEachWriteDropsItsLengthPlusOneFromTheFront()
  {
    QFETCH(qsizetype, before);
    QFETCH(qsizetype, block);
    QFETCH(qsizetype, removed);
    CDisplayOutput output;
    CRecordingWindow* pWindow = Attach(output);
    // Old text numbered so that the characters that remain show which ones went.
    QByteArray old(before, 'o');
    for (qsizetype i = 0; i < before; ++i)
      old[i] = static_cast<char>('a' + i % 26);
    // This first write meets an empty text, so there is nothing old to drop and it is shown whole,
    // even when it fills the display.
    QCOMPARE(Write(output, old), 0);
    QCOMPARE(output.GetText().size(), qMin(before, DISPLAY_OUTPUT_TEXT_LIMIT));
    const QByteArray newBlock(block, 'n');
    QCOMPARE(Write(output, newBlock), 0);
    // A block above the limit is cut to the limit, so in the last row only n characters remain and
    // all 100 old ones are gone.
    const qsizetype nShown = qMin(block, DISPLAY_OUTPUT_TEXT_LIMIT);
    const QString expected = QString::fromLatin1(old.mid(removed)) + QString(nShown, QLatin1Char('n'));
    QCOMPARE(output.GetText().size(), expected.size());
    QCOMPARE(output.GetText(), expected);
    QVERIFY(output.GetText().size() <= DISPLAY_OUTPUT_TEXT_LIMIT);
    QCOMPARE(pWindow->m_strText, output.GetText());
  }
  void openShowsAndCloseHidesTheWindowKeepingTheText()
  {
    CDisplayOutput output;
    CRecordingWindow* pWindow = Attach(output);
    QVERIFY(!pWindow->m_bVisible);
    QCOMPARE(output.Open(), 0);
    QVERIFY(pWindow->m_bVisible);
    QCOMPARE(Write(output, "kept"), 0);
    QCOMPARE(output.Close(), 0);
    QVERIFY(!pWindow->m_bVisible);
    // A hidden window still receives the text.
    QCOMPARE(Write(output, "+"), 0);
    QCOMPARE(output.Open(), 0);
    QCOMPARE(pWindow->m_strText, QStringLiteral("kept+"));
  }
  void withoutAWindowTheTextIsKeptForALaterOne()
  {
    CDisplayOutput output;
    output.m_strTitle = QStringLiteral("Weights");
    // With no window attached, Open, Write and Close still return 0.
    QCOMPARE(output.Open(), 0);
    QCOMPARE(Write(output, "early"), 0);
    QCOMPARE(output.Close(), 0);
    CRecordingWindow* pWindow = Attach(output);
    QCOMPARE(pWindow->m_strText, QStringLiteral("early"));
    QCOMPARE(pWindow->m_strCaption, QStringLiteral("Weights"));
    QVERIFY(!pWindow->m_bVisible);
    output.SetTitle(QStringLiteral("Other"));
    QCOMPARE(pWindow->m_strCaption, QStringLiteral("Other"));
    QCOMPARE(output.GetTarget(), QStringLiteral("Other"));
  }
  void storingTakesThePositionFromTheWindow()
  {
    CDisplayOutput output;
    output.m_strName = QStringLiteral("D");
    output.m_strTitle = QStringLiteral("T");
    output.m_bAutoClear = 1;
    CRecordingWindow* pWindow = Attach(output);
    pWindow->m_offset = QPoint(100, 50);
    // The position was set on the window alone, so Serialize has to ask the window before it
    // writes. The exact bytes fix the order and width of the stored fields; changing either makes
    // earlier archives unreadable.
    QCOMPARE(Store(output), QByteArray::fromHex("0144"
                                                "0154"
                                                "01000000"
                                                "64000000"
                                                "32000000"));
    QCOMPARE(output.m_nX, 100);
    QCOMPARE(output.m_nY, 50);
  }
  void loadingMovesTheWindowUnlessThePositionIsZero_data()
  {
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<int>("moves");
    QTest::newRow("100, 50") << QPoint(100, 50) << 1;
    // Only both coordinates at zero count as no position, so a zero y beside a negative x still
    // moves the window.
    QTest::newRow("negative x") << QPoint(-20, 0) << 1;
    QTest::newRow("0, 0") << QPoint(0, 0) << 0;
  }
  void loadingMovesTheWindowUnlessThePositionIsZero()
  {
    QFETCH(QPoint, stored);
    QFETCH(int, moves);
    // The source has no window, so the m_nX and m_nY set here are what gets stored.
    CDisplayOutput source;
    source.m_strName = QStringLiteral("D");
    source.m_strTitle = QStringLiteral("Scale 1");
    source.m_nX = stored.x();
    source.m_nY = stored.y();
    const QByteArray bytes = Store(source);

    CDisplayOutput output;
    CRecordingWindow* pWindow = Attach(output);
    Load(output, bytes);
    QCOMPARE(output.m_strName, QStringLiteral("D"));
    QCOMPARE(pWindow->m_strCaption, QStringLiteral("Scale 1"));
    QCOMPARE(pWindow->m_nMoves, moves);
    if (moves > 0)
      QCOMPARE(pWindow->m_offset, stored);
    QVERIFY(!pWindow->m_bVisible);
  }
};

QTEST_GUILESS_MAIN(TestDisplayOutput)
#include "tst_displayoutput.moc"
