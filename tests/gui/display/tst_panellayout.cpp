#include "gui/display/FloodFill.h"
#include "gui/display/PanelLayout.h"
#include "gui/display/PanelTemplate.h"

#include <QImage>
#include <QtTest>

// Where the panel's controls land on the picture, and whether the picture's lamp spots hold a fill.
class tst_PanelLayout : public QObject
{
  Q_OBJECT

private slots:
  void controlRect_data();
  void controlRect();
  void lampSpotsAreEnclosed_data();
  void lampSpotsAreEnclosed();
  void floodFillStopsAtBlack();
};

void tst_PanelLayout::controlRect_data()
{
  QTest::addColumn<int>("nId");
  QTest::addColumn<QRect>("expected");
  // Dialog units to pixels (6 x 13 base units, rounded), then x 400/296 and y 265/210, truncated.
  QTest::newRow("display") << 1000 << QRect(91, 92, 219, 41);
  QTest::newRow("far-under lamp") << 1011 << QRect(95, 63, 22, 29);
  QTest::newRow("net lamp") << 1002 << QRect(67, 88, 12, 12);
  QTest::newRow("Over key") << 1048 << QRect(47, 140, 42, 42);
  QTest::newRow("status strip") << 1040 << QRect(6, 2, 387, 24);
  QTest::newRow("accept strip") << 1015 << QRect(156, 39, 87, 24);
  QTest::newRow("tare strip") << 1003 << QRect(6, 235, 387, 24);
}

void tst_PanelLayout::controlRect()
{
  QFETCH(int, nId);
  QFETCH(QRect, expected);
  const CPanelControl* pControl = FindPanelControl(nId);
  QVERIFY(pControl);
  QCOMPARE(PanelControlRect(pControl->m_rcDialog), expected);
}

void tst_PanelLayout::lampSpotsAreEnclosed_data()
{
  QTest::addColumn<int>("nId");
  for (const CPanelControl& control : g_panelTemplate) {
    if (control.m_nKind == PANEL_LAMP)
      QTest::newRow(control.m_pszObjectName) << control.m_nId;
  }
}

// A fill from the lamp's centre over the whole picture must stay well inside the lamp's control:
// otherwise the lamp would colour the picture around its spot.
void tst_PanelLayout::lampSpotsAreEnclosed()
{
  QFETCH(int, nId);
  const QImage picture(QStringLiteral(":/pictures/panel.bmp"));
  QCOMPARE(picture.size(), QSize(PANEL_PICTURE_WIDTH, PANEL_PICTURE_HEIGHT));
  QCOMPARE(picture.format(), QImage::Format_Indexed8);
  const QRect rc = PanelControlRect(FindPanelControl(nId)->m_rcDialog);
  const QPoint ptCentre = rc.topLeft() + QPoint(rc.width() / 2, rc.height() / 2);
  const QImage mask = FloodFillMask(picture, picture.rect(), ptCentre);
  QRect rcFilled;
  int nFilled = 0;
  for (int y = 0; y < mask.height(); ++y) {
    for (int x = 0; x < mask.width(); ++x) {
      if (mask.constScanLine(y)[x]) {
        rcFilled |= QRect(x, y, 1, 1);
        ++nFilled;
      }
    }
  }
  QVERIFY2(rc.adjusted(1, 1, -1, -1).contains(rcFilled), qPrintable(QStringLiteral("fill %1,%2 %3x%4")
                                                                        .arg(rcFilled.x())
                                                                        .arg(rcFilled.y())
                                                                        .arg(rcFilled.width())
                                                                        .arg(rcFilled.height())));
  QVERIFY2(nFilled >= 40, qPrintable(QString::number(nFilled)));
}

void tst_PanelLayout::floodFillStopsAtBlack()
{
  // A white 6 x 5 picture with a black ring around (1,1)-(3,3) and a gap-free wall.
  QImage picture(6, 5, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int n = 0; n < 5; ++n) {
    picture.setPixel(n, 0, qRgb(0, 0, 0));
    picture.setPixel(n, 4, qRgb(0, 0, 0));
    picture.setPixel(0, n, qRgb(0, 0, 0));
    picture.setPixel(4, n, qRgb(0, 0, 0));
  }
  picture.setPixel(2, 2, qRgb(1, 0, 0)); // nearly black is not a border
  QImage mask = FloodFillMask(picture, picture.rect(), QPoint(2, 2));
  int nFilled = 0;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x)
      nFilled += mask.constScanLine(y)[x] ? 1 : 0;
  }
  QCOMPARE(nFilled, 9);
  QCOMPARE(mask.constScanLine(0)[5], uchar(0));

  // Limited to an area: the part of the ring's inside within (2,1)-(5,3).
  mask = FloodFillMask(picture, QRect(2, 1, 4, 3), QPoint(3, 2));
  QCOMPARE(mask.size(), QSize(4, 3));
  QCOMPARE(mask.constScanLine(0)[0], uchar(255));
  QCOMPARE(mask.constScanLine(0)[2], uchar(0)); // the wall at x 4
  QCOMPARE(mask.constScanLine(0)[3], uchar(0)); // beyond the wall

  // A black seed fills nothing; without a picture the whole area is filled.
  QCOMPARE(FloodFillMask(picture, picture.rect(), QPoint(0, 0)).constScanLine(1)[1], uchar(0));
  const QImage whole = FloodFillMask(QImage(), QRect(10, 10, 3, 2), QPoint(11, 11));
  QCOMPARE(whole.constScanLine(1)[2], uchar(255));
}

QTEST_MAIN(tst_PanelLayout)
#include "tst_panellayout.moc"
