/*
 * Runs CClearPlacement::Find over a table of window sizes, taken rectangles and regions, and
 * compares both its result and the point it hands back. Each row of find_data becomes one run of
 * find, so a new case needs a row and no new code. Regions stand in order of preference: the rows
 * that list an area and a screen expect the screen to be used once the area is full.
 */
#include "gui/output/ClearPlacement.h"

#include <QtTest>

// Where a new window goes clear of the windows already there.
class tst_ClearPlacement : public QObject
{
  Q_OBJECT

private slots:
  void find_data()
  {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRect>>("taken");
    QTest::addColumn<QList<QRect>>("regions");
    QTest::addColumn<bool>("bFound");
    QTest::addColumn<QPoint>("ptAt");

    const QRect rcArea(0, 0, 1100, 700);
    const QRect rcScreen(0, 0, 1280, 1024);
    const QRect rcPanel(0, 0, 380, 240);
    QTest::newRow("empty area: its corner")
        << QSize(300, 160) << QList<QRect>{} << QList<QRect>{rcArea} << true << QPoint(0, 0);
    QTest::newRow("beside a row of panels")
        << QSize(300, 160) << QList<QRect>{rcPanel, rcPanel.translated(380, 0)} << QList<QRect>{rcArea}
        << true << QPoint(760, 0);
    QTest::newRow("below a full row")
        << QSize(300, 160) << QList<QRect>{rcPanel, rcPanel.translated(380, 0), rcPanel.translated(760, 0)}
        << QList<QRect>{rcArea} << true << QPoint(0, 240);
    // The gap from 380 to 600 is 220 wide for a window of 300, and 980 to 1100 leaves 120, so the
    // search goes down to 240.
    QTest::newRow("a gap too narrow is passed")
        << QSize(300, 160) << QList<QRect>{rcPanel, rcPanel.translated(600, 0)} << QList<QRect>{rcArea}
        << true << QPoint(0, 240);
    QTest::newRow("beside the shorter panel of a row")
        << QSize(300, 160)
        << QList<QRect>{QRect(0, 0, 380, 500), QRect(380, 0, 380, 240), QRect(760, 0, 240, 240)}
        << QList<QRect>{rcArea} << true << QPoint(380, 240);
    // The screen is 180 wider than the area: 170 fits there, at 1100, while the 260 of the next
    // row does not and goes below, at 700.
    QTest::newRow("area full: the screen beside it")
        << QSize(170, 160) << QList<QRect>{rcArea} << QList<QRect>{rcArea, rcScreen} << true
        << QPoint(1100, 0);
    QTest::newRow("area full, too narrow beside it: the screen below it")
        << QSize(260, 160) << QList<QRect>{rcArea} << QList<QRect>{rcArea, rcScreen} << true
        << QPoint(0, 700);
    QTest::newRow("an area offset on the screen")
        << QSize(300, 160) << QList<QRect>{QRect(100, 80, 380, 240)} << QList<QRect>{QRect(100, 80, 900, 600)}
        << true << QPoint(480, 80);
    QTest::newRow("no room anywhere") << QSize(300, 160) << QList<QRect>{rcScreen}
                                      << QList<QRect>{rcArea, rcScreen} << false << QPoint(-1, -1);
  }
  void find()
  {
    QFETCH(QSize, size);
    QFETCH(QList<QRect>, taken);
    QFETCH(QList<QRect>, regions);
    QFETCH(bool, bFound);
    QFETCH(QPoint, ptAt);

    QPoint ptFound(-1, -1);
    QCOMPARE(CClearPlacement::Find(size, taken, regions, ptFound), bFound);
    QCOMPARE(ptFound, ptAt);
    if (!bFound)
      return;
    const QRect rcWindow(ptFound, size);
    // A QRect 380 wide from 0 has its last column at 379, so a window at 380 touches it without
    // intersecting.
    for (const QRect& rc : taken)
      QVERIFY(!rc.intersects(rcWindow));
  }
};

QTEST_GUILESS_MAIN(tst_ClearPlacement)
#include "tst_clearplacement.moc"
