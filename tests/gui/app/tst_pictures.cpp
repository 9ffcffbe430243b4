/*
 * Checks how bitmaps are loaded and measured and how a dialog paints one behind its controls. The
 * row and position calculations are tested as plain arithmetic first; the painting tests then grab
 * a dialog of known size and probe single pixels. Pictures come either from the program's
 * resources or from a small two-coloured file written to a temporary directory, in the pixel
 * format the test asks for. The probe points depend on that picture's 40 x 30 size and on the 100
 * x 50 dialog, so changing either means working them out again.
 */
#include "gui/pictures/Dib.h"
#include "gui/pictures/PictureDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A 40 x 30 picture, red on its left half and blue on its right, so every copy can be told apart
// from the ground and its halves from each other.
QString WriteTestPicture(const QTemporaryDir& dir, QImage::Format format)
{
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // The unnamed painter is destroyed at the end of this statement, so painting on the image has
  // ended before it is converted and saved.
  QPainter(&image).fillRect(0, 0, 20, 30, Qt::red);
  const QString strPath = dir.filePath(QStringLiteral("test.bmp"));
  image.convertToFormat(format).save(strPath);
  return strPath;
}

} // namespace

class tst_Pictures : public QObject
{
  Q_OBJECT

private slots:
  void rowBytesAndColourTable_data()
  {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rowBytes");
    QTest::addColumn<int>("colours");
    QTest::newRow("panel") << 400 << 8 << 400 << 256;
    // Rows are padded to a multiple of four bytes: 493 becomes 496, and 329 below becomes 332.
    QTest::newRow("splash") << 493 << 8 << 496 << 256;
    QTest::newRow("about") << 329 << 8 << 332 << 256;
    // Below 8 bits a pixel still counts as a whole byte: 9 pixels take 9 bytes, padded to 12,
    // where packed bits would fit in 4. The colour table does follow the real depth, with 2
    // entries.
    QTest::newRow("1 bit keeps 8-bit rows") << 9 << 1 << 12 << 2;
    QTest::newRow("4 bits") << 3 << 4 << 4 << 16;
    // 493 * 3 = 1479 bytes, padded to 1480. There is no colour table at this depth.
    QTest::newRow("24 bits") << 493 << 24 << 1480 << 0;
  }
  void rowBytesAndColourTable()
  {
    QFETCH(int, width);
    QFETCH(int, bits);
    QFETCH(int, rowBytes);
    QFETCH(int, colours);
    QCOMPARE(CDib::RowBytes(width, bits), rowBytes);
    QCOMPARE(CDib::ColorTableSize(bits), colours);
  }

  void programPictures_data()
  {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::newRow("splash") << ":/pictures/splash.bmp" << QSize(493, 300);
    QTest::newRow("about") << ":/pictures/about.bmp" << QSize(329, 103);
  }
  void programPictures()
  {
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    CDib dib;
    QVERIFY(dib.LoadBitmapResource(resource));
    QCOMPARE(QSize(dib.GetWidth(), dib.GetHeight()), size);
    QCOMPARE(dib.GetBitCount(), 8);
    QCOMPARE(dib.GetPalette().size(), 256);
    QCOMPARE(dib.GetRowBytes(), CDib::RowBytes(size.width(), 8));
  }

  void trueColourPictureHasNoPalette()
  {
    QTemporaryDir dir;
    CDib dib;
    QVERIFY(dib.LoadBitmapResource(WriteTestPicture(dir, QImage::Format_RGB888)));
    QCOMPARE(dib.GetBitCount(), 24);
    QVERIFY(dib.GetPalette().isEmpty());
    // 40 * 3 = 120, already a multiple of four, so nothing is added.
    QCOMPARE(dib.GetRowBytes(), 120);
  }

  void failedLoadKeepsPicture()
  {
    CDib dib;
    QVERIFY(dib.LoadBitmapResource(QStringLiteral(":/pictures/about.bmp")));
    // The load fails after a good one; the picture loaded first, 329 wide, has to survive it.
    QVERIFY(!dib.LoadBitmapResource(QStringLiteral(":/pictures/no-such-picture.bmp")));
    QVERIFY(dib.IsLoaded());
    QCOMPARE(dib.GetWidth(), 329);
  }

  void placesOfTilesAndCentre()
  {
    // Copies run row by row and go on while they still start inside the area, so the ones at x =
    // 80 and y = 30 reach beyond 100 x 50.
    QCOMPARE(CPictureDlg::TilePositions(QSize(100, 50), QSize(40, 30)),
             (QList<QPoint>{{0, 0}, {40, 0}, {80, 0}, {0, 30}, {40, 30}, {80, 30}}));
    QVERIFY(CPictureDlg::TilePositions(QSize(100, 0), QSize(40, 30)).isEmpty());
    // A picture larger than the area gets a negative position. Halves are cut towards zero: (200 -
    // 265) / 2 = -32.5 gives -32, and below (300 - 265) / 2 = 17.5 gives 17.
    QCOMPARE(CPictureDlg::CentredPosition(QSize(300, 200), QSize(400, 265)), QPoint(-50, -32));
    QCOMPARE(CPictureDlg::CentredPosition(QSize(500, 300), QSize(400, 265)), QPoint(50, 17));
  }

  void backgroundModes_data()
  {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("redAt");
    QTest::addColumn<QPoint>("blueAt");
    // Tiled: the third copy starts at x = 80, clipped at the right edge.
    QTest::newRow("tile") << int(PICTURE_TILE) << QPoint(85, 35) << QPoint(65, 5);
    QTest::newRow("other values tile") << 7 << QPoint(85, 35) << QPoint(65, 5);
    // Stretched: left half red over the whole width.
    QTest::newRow("stretch") << int(PICTURE_STRETCH) << QPoint(45, 45) << QPoint(55, 5);
    // Centred at (30, 10): red from x 30 to 49.
    QTest::newRow("centre") << int(PICTURE_CENTRE) << QPoint(31, 11) << QPoint(51, 11);
  }
  void backgroundModes()
  {
    QFETCH(int, mode);
    QFETCH(QPoint, redAt);
    QFETCH(QPoint, blueAt);
    QTemporaryDir dir;
    CPictureDlg dlg;
    QVERIFY(dlg.SetBitmap(WriteTestPicture(dir, QImage::Format_Indexed8), mode));
    // Fixes the area the probe points were worked out for.
    dlg.setFixedSize(100, 50);
    const QImage shot = dlg.grab().toImage();
    QCOMPARE(QColor(shot.pixel(redAt)), QColor(Qt::red));
    QCOMPARE(QColor(shot.pixel(blueAt)), QColor(Qt::blue));
    if (mode == PICTURE_CENTRE) {
      // Around the centred picture the dialog's own ground shows.
      const QColor ground = QColor(shot.pixel(5, 5));
      QVERIFY(ground != QColor(Qt::red) && ground != QColor(Qt::blue));
    }
  }

  void labelsAndButtonsShowThePicture_data()
  {
    QTest::addColumn<bool>("withPicture");
    QTest::newRow("picture") << true;
    QTest::newRow("none") << false;
  }
  void labelsAndButtonsShowThePicture()
  {
    QFETCH(bool, withPicture);
    QTemporaryDir dir;
    CPictureDlg dlg;
    if (withPicture)
      QVERIFY(dlg.SetBitmap(WriteTestPicture(dir, QImage::Format_Indexed8), PICTURE_STRETCH));
    // The controls are added after the picture is set, so their translucency has to be settled by
    // the time show() returns.
    auto* pLabel = new QLabel(QStringLiteral("label"), &dlg);
    auto* pButton = new QPushButton(QStringLiteral("button"), &dlg);
    auto* pEdit = new QLineEdit(&dlg);
    auto* pSlider = new QSlider(Qt::Horizontal, &dlg);
    dlg.show();
    QCOMPARE(pLabel->testAttribute(Qt::WA_TranslucentBackground), withPicture);
    QCOMPARE(pButton->testAttribute(Qt::WA_TranslucentBackground), withPicture);
    // Fields and sliders keep their own background in both cases.
    QVERIFY(!pEdit->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!pSlider->testAttribute(Qt::WA_TranslucentBackground));
  }
};

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
