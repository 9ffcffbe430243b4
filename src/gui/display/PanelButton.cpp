/*
 * Paints a clickable area of the panel from its own piece of the picture, with the text over it
 * and the focus frame on top.
 */
#include "gui/display/PanelButton.h"

#include "gui/display/PanelFocus.h"

#include <QPainter>

CPanelButton::CPanelButton(const QImage& background, QWidget* pParent)
    : QAbstractButton(pParent), m_background(background.convertToFormat(QImage::Format_RGB32))
{
  setFocusPolicy(Qt::TabFocus);
  // This promises Qt that paintEvent fills every pixel, which holds while the background is as
  // large as the control.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  setFont(font);
}

void CPanelButton::SetStripText(const QString& strText)
{
  if (strText == text())
    return;
  // setText schedules the repaint itself, so no update() follows.
  setText(strText);
  setAccessibleDescription(strText);
}

void CPanelButton::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.drawImage(0, 0, m_background);
  if (!text().isEmpty()) {
    // Black whatever the desktop theme: the strips lie on the light parts of a fixed picture.
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
  if (hasFocus())
    DrawPanelFocus(painter, this);
}
