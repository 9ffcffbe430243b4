// Draws the program's pictures: the splash and About backgrounds (8-bit BMP), the toolbar
// buttons, the window icons and the cursors (PNG), and the desktop icons in the sizes the desktop
// asks for. Everything is drawn here with QPainter, so a designer changes this file and redraws:
//   QT_QPA_PLATFORM=offscreen build/bin/wevo_pictures .
// run from the source tree's root (the splash takes the front panel from res/pictures/panel.bmp).
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cstdio>

namespace {

// These are plain QRgb numbers; QColor takes its red, green and blue from them wherever a pen,
// brush or gradient needs one.
constexpr QRgb NAVY = qRgb(14, 34, 82);
constexpr QRgb BLUE = qRgb(38, 78, 150);
constexpr QRgb LIGHT = qRgb(236, 242, 252);
constexpr QRgb PALE = qRgb(176, 196, 228);
constexpr QRgb BAR = qRgb(216, 226, 242);
constexpr QRgb DISPLAY_GREEN = qRgb(120, 230, 140);

// Gives a fully transparent canvas. QImage leaves the pixels of a new image uninitialised, so
// without the fill the icons would show stray memory around their shapes.
QImage NewImage(int nWidth, int nHeight)
{
  QImage image(nWidth, nHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The 256 most used colours (each channel cut to 5 bits to gather near shades), every pixel
// mapped to the nearest of them: a picture of flat areas and soft edges keeps its look.
QImage ToIndexed8(const QImage& source)
{
  // Alpha goes here. The splash and About pictures cover their whole canvas with the background
  // first, so no transparent pixel depends on it.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  // Counts go by the cut colour: BLUE (38, 78, 150) is counted under (32, 72, 144), together with
  // its near neighbours in the gradient.
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ++counts[image.pixel(x, y) & 0xfff8f8f8];
  // A QHash may iterate in a different order on each run, so the pairs are copied to a list that
  // can be sorted.
  QList<QPair<int, QRgb>> ranked;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    ranked.append({it.value(), it.key()});
  // Ties go by colour, so the same drawing always gives the same file.
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  // The table holds the cut colours themselves, most used first, so pure white is stored as (248,
  // 248, 248).
  QList<QRgb> table;
  for (qsizetype n = 0; n < std::min<qsizetype>(256, ranked.size()); ++n)
    table << (ranked[n].second | 0xff000000u);
  // Fills the table up to 256 entries when the drawing has fewer cut colours. The search below
  // sees these blacks too, so a very dark pixel may land on one.
  while (table.size() < 256)
    table << qRgb(0, 0, 0);

  QImage indexed(image.size(), QImage::Format_Indexed8);
  indexed.setColorTable(table);
  // Remembers the table index found for an exact, uncut colour, so the search through 256 entries
  // runs once per distinct colour and not once per pixel.
  QHash<QRgb, int> nearest;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb rgb = image.pixel(x, y);
      auto it = nearest.constFind(rgb);
      if (it == nearest.cend()) {
        int nBest = 0;
        // The largest possible distance is 3 * 255 * 255 = 195075, so entry 0 replaces this start
        // value at once and nBest is a real choice.
        int nBestDistance = INT_MAX;
        for (int n = 0; n < table.size(); ++n) {
          const int dr = qRed(rgb) - qRed(table[n]);
          const int dg = qGreen(rgb) - qGreen(table[n]);
          const int db = qBlue(rgb) - qBlue(table[n]);
          // Squared distance is enough for comparing and needs no root. BLUE against its cut shade
          // differs by 6 in each channel, which gives 36 + 36 + 36 = 108.
          const int nDistance = dr * dr + dg * dg + db * db;
          // The strict comparison lets the lower index win a tie, which is the more used colour.
          if (nDistance < nBestDistance) {
            nBestDistance = nDistance;
            nBest = n;
          }
        }
        it = nearest.insert(rgb, nBest);
      }
      // For an Indexed8 image setPixel takes an index into the colour table, not a colour.
      indexed.setPixel(x, y, uint(it.value()));
    }
  }
  return indexed;
}

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed pictures whatever
// resolution the platform reports.
QFont Font(int nPixels, int nWeight = QFont::Normal, bool bItalic = false)
{
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(nPixels);
  font.setWeight(QFont::Weight(nWeight));
  font.setItalic(bItalic);
  return font;
}

// Runs the gradient along the diagonal from BLUE at the top left to NAVY at the bottom right. It
// paints over all of rc, so it has to come before the rest of a picture.
void FillBackground(QPainter& p, const QRect& rc)
{
  QLinearGradient gradient(rc.topLeft(), rc.bottomRight());
  gradient.setColorAt(0, BLUE);
  gradient.setColorAt(1, NAVY);
  p.fillRect(rc, gradient);
}

// The weighing mark of the program: a scale pan over a display, in a rounded square.
void DrawProgramMark(QPainter& p, const QRectF& rc)
{
  // All measures are fractions of the width and the height of rc is not read, so callers pass a
  // square.
  const qreal s = rc.width();
  // The mark is drawn in the middle of larger pictures; save and restore keep its translation,
  // pen, brush and font from leaking into what the caller draws next.
  p.save();
  p.translate(rc.topLeft());
  QLinearGradient body(0, 0, 0, s);
  body.setColorAt(0, QColor(70, 120, 200));
  body.setColorAt(1, QColor(20, 48, 112));
  // The outline straddles the edge of the square, and the 4 % inset leaves room for its outer
  // half: at 96 pixels the pen is 3 wide and reaches 1.5 beyond an edge at 3.84.
  p.setPen(QPen(QColor(10, 24, 60), s / 32));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
  // The pan and its column.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 236, 246));
  p.drawRoundedRect(QRectF(s * 0.18, s * 0.16, s * 0.64, s * 0.09), s * 0.04, s * 0.04);
  // The column starts at 0.25, where the pan ends (0.16 + 0.09), and stops at 0.39, just above the
  // display at 0.42.
  p.drawRect(QRectF(s * 0.45, s * 0.25, s * 0.10, s * 0.14));
  // The display with its digits.
  p.setBrush(QColor(16, 28, 22));
  p.drawRoundedRect(QRectF(s * 0.14, s * 0.42, s * 0.72, s * 0.36), s * 0.06, s * 0.06);
  // Below 24 pixels the digits would be under 5 pixels high and unreadable, so a plain bar stands
  // for them. Of the desktop sizes only 16 takes that way; 32 gets digits of int(7.68) = 7 pixels.
  if (s >= 24) {
    p.setPen(QColor(DISPLAY_GREEN));
    QFont font = Font(int(s * 0.24), QFont::Bold);
    // Only the family changes; size and weight stay as set. A fixed-width face gives the digits
    // equal cells.
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    p.setFont(font);
    p.drawText(QRectF(s * 0.14, s * 0.42, s * 0.72, s * 0.36), Qt::AlignCenter, QStringLiteral("8.88"));
  } else {
    p.setBrush(QColor(DISPLAY_GREEN));
    p.drawRect(QRectF(s * 0.22, s * 0.55, s * 0.56, s * 0.10));
  }
  p.restore();
}

// A calibration weight: a body with a neck and a knob, lit from the left.
void DrawWeight(QPainter& p, const QRectF& rc)
{
  // The gradient is laid across the whole width of rc, not across each part, so knob, neck and
  // body share one highlight at 35 % from the left.
  QLinearGradient metal(rc.left(), 0, rc.right(), 0);
  metal.setColorAt(0, QColor(150, 152, 160));
  metal.setColorAt(0.35, QColor(245, 246, 250));
  metal.setColorAt(1, QColor(96, 98, 108));
  p.setPen(QPen(QColor(40, 42, 50), 1));
  p.setBrush(metal);
  const qreal w = rc.width();
  const qreal h = rc.height();
  // Drawn from the bottom up with small overlaps, so each part hides the upper edge of the one
  // before. At a height of 62 the body starts at 23.56, the neck runs from 13.64 to 24.18 and the
  // knob reaches down to 16.12. The pen and brush stay changed for the caller.
  p.drawRoundedRect(QRectF(rc.left(), rc.top() + h * 0.38, w, h * 0.62), w * 0.12, w * 0.12);
  p.drawRect(QRectF(rc.left() + w * 0.34, rc.top() + h * 0.22, w * 0.32, h * 0.17));
  p.drawEllipse(QRectF(rc.left() + w * 0.24, rc.top(), w * 0.52, h * 0.26));
}

// Paints from back to front on a fixed canvas of 493 x 300 and returns it reduced to 256 colours.
// A null panel leaves its place as bare background, and the rest is drawn as usual.
QImage DrawSplash(const QImage& panel)
{
  QImage image = NewImage(493, 300);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Matters for the panel, which drawImage scales to 220 x 146; without it the small print of the
  // panel would turn jagged.
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  FillBackground(p, image.rect());
  p.setPen(QColor(LIGHT));
  p.setFont(Font(44, QFont::Bold));
  p.drawText(QRect(24, 16, 260, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Wevo"));
  p.setPen(QColor(PALE));
  p.setFont(Font(13));
  p.drawText(QRect(26, 70, 230, 60), Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("Remote access to RV-3100 weighing indicators on one RS-485 line"));
  // The front panel, as the display windows show it, on the right.
  const QRectF rcPanel(250, 28, 220, 146);
  if (!panel.isNull()) {
    p.setPen(QPen(QColor(6, 14, 36), 2));
    p.drawRect(rcPanel.adjusted(-1, -1, 1, 1));
    p.drawImage(rcPanel, panel);
  }
  // The calibration weights in front of the panel's stand.
  p.fillRect(QRectF(236, 236, 244, 8), QColor(8, 18, 46));
  // Both weights end at y = 238 (176 + 62 and 198 + 40), 2 pixels into the strip that starts at
  // 236, so they appear to stand on it. When moving one, keep that sum.
  DrawWeight(p, QRectF(300, 176, 44, 62));
  DrawWeight(p, QRectF(352, 198, 30, 40));
  DrawProgramMark(p, QRectF(28, 150, 96, 96));
  p.setPen(QColor(PALE));
  p.setFont(Font(12));
  p.drawText(QRect(140, 170, 100, 60), Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("Live panels, keys, limits and weighing logs"));
  p.setPen(QColor(LIGHT));
  p.setFont(Font(12, QFont::Bold));
  p.drawText(QRect(24, 264, 445, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Brelix"));
  p.setFont(Font(12));
  p.setPen(QColor(PALE));
  // Uses the same rectangle as the name at its left, so both texts share one line and only the
  // alignment keeps them apart.
  p.drawText(QRect(24, 264, 445, 22), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("\u00a9 2026 Brelix. All rights reserved."));
  // The painter has to finish before its image is read for the conversion.
  p.end();
  return ToIndexed8(image);
}

// Works like DrawSplash on a canvas of 329 x 103. The positions of the light fields have to match
// the controls laid over the picture, so they cannot be moved on their own.
QImage DrawAbout()
{
  QImage image = NewImage(329, 103);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  FillBackground(p, image.rect());
  DrawProgramMark(p, QRectF(10, 10, 48, 48));
  p.setPen(QColor(LIGHT));
  p.setFont(Font(22, QFont::Bold));
  p.drawText(QRect(68, 6, 140, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Wevo"));
  p.setPen(QColor(PALE));
  p.setFont(Font(10));
  p.drawText(QRect(68, 34, 140, 28), Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("Remote access to RV-3100 weighing indicators"));
  // The light bar the web address lies on, under the template's link label, and the light field
  // the version text is written on: both show through their controls.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(BAR));
  p.drawRoundedRect(QRectF(206, 8, 116, 48), 4, 4);
  p.drawRoundedRect(QRectF(62, 69, 202, 22), 4, 4);
  // The fields were drawn without a pen, and text drawn with no pen would not appear.
  p.setPen(QColor(PALE));
  p.setFont(Font(9));
  p.drawText(QRect(10, 89, 310, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("\u00a9 2026 Brelix"));
  p.end();
  return ToIndexed8(image);
}

// Toolbar buttons, 16 x 15, drawn on a transparent ground.
QImage DrawButton(const QString& strName)
{
  // A name that matches no branch below yields an empty, transparent button, not an error, so a
  // new button needs both a branch here and an entry in main.
  QImage image = NewImage(16, 15);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Outlines run on half coordinates such as 1.5: a 1 pixel pen centred there fills exactly one
  // pixel column, where a whole number would smear it over two.
  const QPen outline(QColor(30, 30, 40), 1);
  if (strName == QLatin1String("new")) {
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 13.5);
    page.lineTo(3.5, 13.5);
    page.closeSubpath();
    p.setPen(outline);
    p.setBrush(Qt::white);
    p.drawPath(page);
    // These two lines close the triangle at the cut corner of the page, which makes it look folded
    // over.
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
  } else if (strName == QLatin1String("open")) {
    p.setPen(outline);
    p.setBrush(QColor(230, 190, 80));
    p.drawRect(QRectF(1.5, 4.5, 11, 8));
    p.drawRect(QRectF(1.5, 3.5, 5, 1));
    p.setBrush(QColor(250, 220, 120));
    // Drawn last and slanted, so the lighter front covers the lower part of the back and the
    // folder looks open.
    QPolygonF lid{{4.5, 7.5}, {15.0, 7.5}, {12.5, 12.5}, {1.5, 12.5}};
    p.drawPolygon(lid);
  } else if (strName == QLatin1String("save")) {
    p.setPen(outline);
    p.setBrush(QColor(50, 80, 160));
    p.drawRect(QRectF(1.5, 1.5, 12, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 6, 5));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(3.5, 9.5, 8, 4));
  } else if (strName == QLatin1String("about") || strName == QLatin1String("contexthelp")) {
    // Both buttons show the same question mark sign; the context help one puts an arrow beside it.
    const bool bArrow = strName == QLatin1String("contexthelp");
    if (bArrow) {
      QPolygonF arrow{{1, 1}, {1, 11}, {3.5, 8.5}, {5.5, 13}, {7, 12.3}, {5, 7.8}, {8.5, 7.8}};
      p.setPen(QPen(Qt::white, 0.8));
      p.setBrush(Qt::black);
      p.drawPolygon(arrow);
    }
    // With the arrow the sign shrinks from 13 to 8 pixels and moves to the right, from x = 7.5 to
    // 15.5, still inside the 16 pixel width. The font below shrinks with it.
    const QRectF rcSign = bArrow ? QRectF(7.5, 0.5, 8, 8) : QRectF(1.5, 0.5, 13, 13);
    p.setPen(outline);
    p.setBrush(QColor(255, 240, 120));
    p.drawEllipse(rcSign);
    p.setPen(QColor(20, 40, 120));
    p.setFont(Font(bArrow ? 8 : 11, QFont::Bold));
    p.drawText(rcSign, Qt::AlignCenter, QStringLiteral("?"));
  }
  p.end();
  return image;
}

QImage DrawTerminalIcon(int nSize)
{
  QImage image = NewImage(nSize, nSize);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Kept as a floating-point number so that the divisions below keep their fraction: 16 / 10 gives
  // a stroke of 1.6 pixels, not 1.
  const qreal s = nSize;
  p.setPen(QPen(QColor(20, 24, 32), s / 16));
  p.setBrush(QColor(36, 40, 52));
  p.drawRoundedRect(QRectF(s * 0.06, s * 0.12, s * 0.88, s * 0.76), s * 0.08, s * 0.08);
  p.setPen(QPen(QColor(DISPLAY_GREEN), s / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The polyline is the angle of a prompt and the line after it the cursor; round caps and joins
  // keep the thick strokes soft at the small size.
  p.drawPolyline(QPolygonF{{s * 0.22, s * 0.34}, {s * 0.40, s * 0.50}, {s * 0.22, s * 0.66}});
  p.drawLine(QPointF(s * 0.48, s * 0.68), QPointF(s * 0.76, s * 0.68));
  p.end();
  return image;
}

// Scales with nSize throughout, since main asks for it from 16 up to 256 pixels. The display is a
// dark field with a bar in place of digits at every size.
QImage DrawDisplayIcon(int nSize)
{
  QImage image = NewImage(nSize, nSize);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = nSize;
  p.setPen(QPen(QColor(60, 62, 70), s / 16));
  p.setBrush(QColor(196, 198, 204));
  p.drawRoundedRect(QRectF(s * 0.04, s * 0.14, s * 0.92, s * 0.72), s * 0.08, s * 0.08);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(16, 28, 22));
  p.drawRect(QRectF(s * 0.14, s * 0.24, s * 0.72, s * 0.28));
  p.setBrush(QColor(DISPLAY_GREEN));
  p.drawRect(QRectF(s * 0.22, s * 0.34, s * 0.56, s * 0.08));
  const QColor lamps[] = {QColor(220, 40, 40), QColor(240, 200, 40), QColor(40, 200, 60)};
  for (int n = 0; n < 3; ++n) {
    p.setBrush(lamps[n]);
    // The lamps start at 0.20, 0.42 and 0.64 of the width and are 0.14 wide, which leaves gaps of
    // 0.08. At 32 pixels they start at 6.4, 13.44 and 20.48.
    p.drawEllipse(QRectF(s * (0.20 + 0.22 * n), s * 0.62, s * 0.14, s * 0.14));
  }
  p.end();
  return image;
}

// A pointing hand, 32 x 32 with its finger tip at the hot spot (0, 0).
QImage DrawHand(const QColor& fill, const QColor& edge)
{
  QImage image = NewImage(32, 32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath hand;
  hand.moveTo(1, 1);
  hand.lineTo(4, 1);
  hand.lineTo(4, 9);
  hand.quadTo(6.5, 8, 7, 10);
  hand.quadTo(9.5, 9, 10, 11);
  hand.quadTo(12.5, 10, 13, 12);
  hand.lineTo(13, 18);
  hand.quadTo(12, 22, 10, 23);
  hand.lineTo(3, 23);
  hand.quadTo(0, 17, -0.5, 14);
  hand.quadTo(-1, 11, 1, 12);
  hand.closeSubpath();
  // The path reaches to x = -0.5 at the side of the hand; the shift brings that point to 0.5,
  // where the picture no longer cuts it off.
  p.translate(1, 0.5);
  p.setPen(QPen(edge, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(hand);
  // The two lines part the fingers and start where the knuckle curves meet, at (7, 10) and (10,
  // 11), so they have to move with those points.
  p.drawLine(QPointF(7, 10), QPointF(7, 14));
  p.drawLine(QPointF(10, 11), QPointF(10, 14));
  p.end();
  return image;
}

// Creates missing folders first and lets the file suffix choose the format, BMP or PNG. A folder
// that cannot be made shows up as a failed save, which is reported and returned so that the caller
// can go on.
bool Save(const QImage& image, const QString& strPath)
{
  QDir().mkpath(QFileInfo(strPath).path());
  if (image.save(strPath))
    return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(strPath));
  return false;
}

} // namespace

int main(int argc, char* argv[])
{
  // Text drawing needs the fonts of a QGuiApplication, so it exists before the first picture.
  QGuiApplication app(argc, argv);
  const QDir root(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  // If the file cannot be loaded the image is null, and DrawSplash leaves the panel out.
  const QImage panel(root.filePath(QStringLiteral("res/pictures/panel.bmp")));
  bool bOk = Save(DrawSplash(panel), root.filePath(QStringLiteral("res/pictures/splash.bmp")));
  // The &= operator does not short-circuit, so the remaining pictures are still written after a
  // failure and each failed one is reported.
  bOk &= Save(DrawAbout(), root.filePath(QStringLiteral("res/pictures/about.bmp")));
  for (const char* pszButton : {"new", "open", "save", "about", "contexthelp"})
    bOk &= Save(DrawButton(QLatin1String(pszButton)),
                root.filePath(QStringLiteral("res/icons/%1.png").arg(QLatin1String(pszButton))));
  // Drawn once at the largest size and used twice: scaled down for the window icon and unchanged
  // as the 256 pixel desktop icon.
  QImage program = NewImage(256, 256);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&program);
    p.setRenderHint(QPainter::Antialiasing);
    DrawProgramMark(p, QRectF(0, 0, 256, 256));
  }
  bOk &= Save(program.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
              root.filePath(QStringLiteral("res/icons/wevo.png")));
  bOk &= Save(DrawTerminalIcon(32), root.filePath(QStringLiteral("res/icons/terminal.png")));
  bOk &= Save(DrawDisplayIcon(32), root.filePath(QStringLiteral("res/icons/display.png")));
  bOk &= Save(DrawHand(Qt::white, Qt::black), root.filePath(QStringLiteral("res/cursors/hand.png")));
  bOk &= Save(DrawHand(QColor(192, 192, 192), QColor(110, 110, 110)),
              root.filePath(QStringLiteral("res/cursors/hand-offline.png")));
  bOk &= Save(DrawHand(Qt::white, Qt::black), root.filePath(QStringLiteral("res/cursors/link.png")));
  // The desktop's icon theme: the program and its set-up files, in the usual sizes.
  for (int nSize : {16, 32, 48, 64, 128, 256}) {
    // The other sizes are drawn afresh, not scaled, so that DrawProgramMark can choose between
    // digits and bar for each.
    QImage icon = nSize == 256 ? program : NewImage(nSize, nSize);
    if (nSize != 256) {
      QPainter p(&icon);
      p.setRenderHint(QPainter::Antialiasing);
      DrawProgramMark(p, QRectF(0, 0, nSize, nSize));
    }
    // The single argument replaces both %1 marks, so 48 gives the folder 48x48.
    const QString strDir = QStringLiteral("res/desktop/icons/%1x%1/").arg(nSize);
    bOk &= Save(icon, root.filePath(strDir + QStringLiteral("apps/wevo.png")));
    bOk &= Save(DrawDisplayIcon(nSize),
                root.filePath(strDir + QStringLiteral("mimetypes/application-x-wevo-document.png")));
  }
  // A single failed picture makes the exit status 1, so a calling script can notice it.
  return bOk ? 0 : 1;
}
