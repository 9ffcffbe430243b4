#include "display/PanelLamp.h"

#include "app/GuiStrings.h"
#include "display/PanelFocus.h"
#include "display/PanelTemplate.h"

#include <QPainter>

namespace {

QImage Tinted(const QImage& spotMask, QRgb rgb)
{
  QImage image(spotMask.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(rgb));
  image.setAlphaChannel(spotMask);
  return image;
}

} // namespace

CPanelLamp::CPanelLamp(const QImage& spotMask, QRgb rgbLit, QWidget* pParent)
    : QAbstractButton(pParent), m_imgLit(Tinted(spotMask, rgbLit)),
      m_imgDark(Tinted(spotMask, PANEL_LAMP_DARK))
{
  setFocusPolicy(Qt::TabFocus);
  setAccessibleDescription(GuiString(IDS_PANEL_LAMP_DARK));
}

void CPanelLamp::SetLit(bool bLit)
{
  if (bLit == m_bLit)
    return;
  m_bLit = bLit;
  setAccessibleDescription(GuiString(bLit ? IDS_PANEL_LAMP_LIT : IDS_PANEL_LAMP_DARK));
  update();
}

void CPanelLamp::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.drawImage(0, 0, m_bLit ? m_imgLit : m_imgDark);
  if (hasFocus())
    DrawPanelFocus(painter, this);
}
