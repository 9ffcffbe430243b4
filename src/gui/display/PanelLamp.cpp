/*
 * Prepares a lit and a dark image of one lamp when it is built, so that a state change only
 * selects which of the two is drawn. The focus frame goes on top.
 */
#include "gui/display/PanelLamp.h"

#include "gui/app/GuiStrings.h"
#include "gui/display/PanelFocus.h"
#include "gui/display/PanelTemplate.h"

#include <QPainter>

namespace {

// The background with the spot painted in rgb.
QImage Lamp(const QImage& background, const QImage& spotMask, QRgb rgb)
{
  QImage spot(spotMask.size(), QImage::Format_ARGB32_Premultiplied);
  spot.fill(QColor(rgb));
  // The mask becomes the opacity of the colour, so the picture stays visible around the spot.
  spot.setAlphaChannel(spotMask);
  // Images share their data until written to; painting on lamp leaves the caller's background
  // unchanged.
  QImage lamp = background.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&lamp);
  painter.drawImage(0, 0, spot);
  return lamp;
}

} // namespace

CPanelLamp::CPanelLamp(const QImage& background, const QImage& spotMask, QRgb rgbLit, QWidget* pParent)
    : QAbstractButton(pParent), m_imgLit(Lamp(background, spotMask, rgbLit)),
      m_imgDark(Lamp(background, spotMask, PANEL_LAMP_DARK))
{
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // SetLit(false) returns early on a new lamp, so the first description must be set here.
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
