// Draws panel.bmp, the front of the indicator that the scale display form lies over its controls.
// It is drawn from the form's own layout, so the lamp spots and key pictures sit exactly where the
// form puts its lamps and keys. Redraw it with
//   QT_QPA_PLATFORM=offscreen build/bin/panel_picture res/pictures/panel.bmp
#include "gui/app/GuiStrings.h"
#include "gui/display/PanelLayout.h"
#include "gui/display/PanelTemplate.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <cstdio>

namespace {

constexpr QRgb BLACK = qRgb(0, 0, 0);
constexpr QRgb HOUSING = qRgb(196, 198, 202);
constexpr QRgb HOUSING_EDGE = qRgb(92, 94, 100);
constexpr QRgb PANEL_EDGE = qRgb(128, 130, 136);
constexpr QRgb SPOT = qRgb(255, 255, 255);
constexpr QRgb RING = qRgb(176, 176, 176);
constexpr QRgb LABEL = qRgb(222, 222, 222);
constexpr QRgb KEY_TOP = qRgb(216, 216, 216);
constexpr QRgb KEY_BOTTOM = qRgb(160, 160, 160);
constexpr QRgb KEY_EDGE = qRgb(70, 72, 78);
constexpr QRgb KEY_TEXT = qRgb(24, 24, 28);
constexpr QRgb DISPLAY_EDGE = qRgb(72, 72, 72);
constexpr QRgb UNDER_MARK = qRgb(200, 0, 0);
constexpr QRgb ACCEPT_MARK = qRgb(0, 200, 0);
constexpr QRgb OVER_MARK = qRgb(230, 230, 30);

QRect ControlRect(int nId)
{
  return PanelControlRect(FindPanelControl(nId)->m_rcDialog);
}

// The pixel a lamp's fill starts from: the centre of its control, as the form takes it.
QPoint LampCentre(const QRect& rc)
{
  return rc.topLeft() + QPoint(rc.width() / 2, rc.height() / 2);
}

// Lamp spots are drawn without smoothing, so that the black around them is unbroken.
void DrawSpot(QPainter& painter, const QPoint& ptCentre, int nRadius, QRgb rgb)
{
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(rgb));
  painter.drawEllipse(ptCentre, nRadius, nRadius);
}

void DrawRing(QPainter& painter, const QPoint& ptCentre, int nRadius)
{
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor(RING), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(ptCentre, nRadius, nRadius);
}

void DrawText(QPainter& painter, const QRect& rc, int nFlags, const QString& strText, int nPixelSize,
              QRgb rgb, bool bBold = false)
{
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(nPixelSize);
  font.setBold(bBold);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(font);
  painter.setPen(QColor(rgb));
  painter.drawText(rc, nFlags, strText);
}

// A triangle pointing left (nDirection -1) or right (+1) between two lamps of the check bar.
void DrawArrow(QPainter& painter, const QRect& rcLeftLamp, const QRect& rcRightLamp, int nDirection, QRgb rgb)
{
  const int nMiddle = (rcLeftLamp.right() + rcRightLamp.left()) / 2;
  const int nY = LampCentre(rcLeftLamp).y();
  QPolygon triangle;
  triangle << QPoint(nMiddle + 5 * nDirection, nY) << QPoint(nMiddle - 4 * nDirection, nY - 5)
           << QPoint(nMiddle - 4 * nDirection, nY + 5);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(rgb));
  painter.drawPolygon(triangle);
}

void DrawKey(QPainter& painter, const QRect& rcKey, const QString& strLabel)
{
  const QRectF rc = QRectF(rcKey).adjusted(3.5, 3.5, -3.5, -3.5);
  QLinearGradient gradient(rc.topLeft(), rc.bottomLeft());
  gradient.setColorAt(0, QColor(KEY_TOP));
  gradient.setColorAt(1, QColor(KEY_BOTTOM));
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(KEY_EDGE), 1));
  painter.setBrush(gradient);
  painter.drawRoundedRect(rc, 5, 5);
  DrawText(painter, rc.toRect(), Qt::AlignCenter, strLabel, 9, KEY_TEXT, true);
}

void DrawPanel(QImage& image)
{
  QPainter painter(&image);
  const QRect rcAll = image.rect();
  painter.fillRect(rcAll, QColor(HOUSING));
  painter.setPen(QColor(HOUSING_EDGE));
  painter.drawRect(rcAll.adjusted(0, 0, -1, -1));

  // The black front between the status strip at the top edge and the tare strip at the bottom.
  const QRect rcFront(8, 30, PANEL_PICTURE_WIDTH - 16, 202);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QColor(PANEL_EDGE));
  painter.setBrush(QColor(BLACK));
  painter.drawRoundedRect(rcFront, 6, 6);

  // The white bar under the three limit strips.
  const QRect rcLower = ControlRect(PANEL_ID_LOWER);
  const QRect rcUpper = ControlRect(PANEL_ID_UPPER);
  painter.fillRect(
      QRect(QPoint(rcLower.left() - 6, rcLower.top() + 1), QPoint(rcUpper.right() + 6, rcLower.bottom() - 2)),
      QColor(SPOT));

  // The display window's frame.
  const QRect rcDisplay = ControlRect(PANEL_ID_DISPLAY);
  painter.setPen(QColor(DISPLAY_EDGE));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rcDisplay.adjusted(-2, -1, 1, 1));

  for (const CPanelControl& control : g_panelTemplate) {
    const QRect rc = PanelControlRect(control.m_rcDialog);
    if (control.m_nKind == PANEL_KEY)
      DrawKey(painter, rc, GuiString(control.m_nNameId));
    if (control.m_nKind != PANEL_LAMP)
      continue;
    const bool bSmall = rc.width() < 16;
    DrawSpot(painter, LampCentre(rc), bSmall ? 4 : 7, SPOT);
    if (control.m_nId == 1009)
      DrawRing(painter, LampCentre(rc), 10);
  }

  // Arrows of the check bar: outward from the accept lamp, red to the under side, yellow to the
  // over side.
  const QRect rcUnder2 = ControlRect(1011);
  const QRect rcUnder = ControlRect(1008);
  const QRect rcAccept = ControlRect(1009);
  const QRect rcOver = ControlRect(1010);
  const QRect rcOver2 = ControlRect(1013);
  DrawArrow(painter, rcUnder2, rcUnder, -1, UNDER_MARK);
  DrawArrow(painter, rcUnder, rcAccept, -1, UNDER_MARK);
  DrawArrow(painter, rcAccept, rcOver, 1, OVER_MARK);
  DrawArrow(painter, rcOver, rcOver2, 1, OVER_MARK);
  painter.fillRect(QRect(LampCentre(rcAccept).x() - 8, rcAccept.bottom() - 1, 17, 2), QColor(ACCEPT_MARK));

  // Labels of the side lamps: the mode lamps at the left, the unit lamps at the right.
  const struct
  {
    int m_nId;
    const char* m_pszLabel;
  } labels[] = {{1002, "NET"}, {1005, "ZERO"}, {1006, "MOTION"}, {1017, "NEG"},
                {1004, "kg"},  {1007, "g"},    {1016, "lb"},     {1018, "oz"}};
  for (const auto& label : labels) {
    const QRect rc = ControlRect(label.m_nId);
    const bool bLeft = rc.left() < PANEL_PICTURE_WIDTH / 2;
    const QRect rcText = bLeft ? QRect(12, rc.top(), rc.left() - 14, rc.height())
                               : QRect(rc.right() + 3, rc.top(), 50, rc.height());
    DrawText(painter, rcText, Qt::AlignVCenter | (bLeft ? Qt::AlignRight : Qt::AlignLeft),
             QString::fromLatin1(label.m_pszLabel), 9, LABEL);
  }

  // The maker's mark and the model along the bottom edge of the front.
  const int nMarkTop = ControlRect(1042).bottom() + 5;
  DrawText(painter, QRect(96, nMarkTop, 100, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Brelix"),
           17, SPOT, true);
  DrawText(painter, QRect(200, nMarkTop, 104, 22), Qt::AlignRight | Qt::AlignVCenter,
           QStringLiteral("RV-3100"), 14, LABEL);
}

// Nearest colour of the palette.
int Nearest(const QVector<QRgb>& palette, QRgb rgb)
{
  int nBest = 0;
  int nBestDistance = INT_MAX;
  for (int n = 0; n < palette.size(); ++n) {
    const int dr = qRed(palette[n]) - qRed(rgb);
    const int dg = qGreen(palette[n]) - qGreen(rgb);
    const int db = qBlue(palette[n]) - qBlue(rgb);
    const int nDistance = dr * dr + dg * dg + db * db;
    if (nDistance < nBestDistance) {
      nBest = n;
      nBestDistance = nDistance;
    }
  }
  return nBest;
}

// 256 colours: the picture's own flat colours, a colour cube and greys for the smoothed edges.
QVector<QRgb> Palette()
{
  QVector<QRgb> palette = {BLACK,    HOUSING,      HOUSING_EDGE, PANEL_EDGE,  SPOT,
                           RING,     LABEL,        KEY_TOP,      KEY_BOTTOM,  KEY_EDGE,
                           KEY_TEXT, DISPLAY_EDGE, UNDER_MARK,   ACCEPT_MARK, OVER_MARK};
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        const QRgb rgb = qRgb(r * 51, g * 51, b * 51);
        if (!palette.contains(rgb))
          palette << rgb;
      }
    }
  }
  for (int nGrey = 2; palette.size() < 256; nGrey += 3) {
    const QRgb rgb = qRgb(nGrey, nGrey, nGrey);
    if (!palette.contains(rgb))
      palette << rgb;
  }
  return palette;
}

} // namespace

int main(int argc, char* argv[])
{
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: panel_picture OUTPUT.bmp\n");
    return 2;
  }
  QImage image(PANEL_PICTURE_WIDTH, PANEL_PICTURE_HEIGHT, QImage::Format_RGB32);
  DrawPanel(image);

  const QVector<QRgb> palette = Palette();
  QImage indexed(image.size(), QImage::Format_Indexed8);
  indexed.setColorTable(palette);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      indexed.setPixel(x, y, static_cast<uint>(Nearest(palette, image.pixel(x, y))));
  }
  if (!indexed.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
    std::fprintf(stderr, "panel_picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
