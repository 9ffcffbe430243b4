#include "gui/display/PanelDisplay.h"

#include "gui/display/PanelFocus.h"

#include <QPainter>

CPanelDisplay::CPanelDisplay(QWidget* pParent) : QAbstractButton(pParent), m_font(QStringLiteral("Arial"))
{
  setFocusPolicy(Qt::TabFocus);
  // Painted black all over: nothing beneath it needs drawing.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Where Arial is missing, fontconfig's metric twin (Liberation Sans) is what the name gives.
  m_font.setStyleHint(QFont::SansSerif);
}

void CPanelDisplay::SetDisplayText(const QString& strText)
{
  if (strText == m_strText)
    return;
  m_strText = strText;
  setAccessibleDescription(strText);
  update();
}

void CPanelDisplay::resizeEvent(QResizeEvent* pEvent)
{
  m_font.setPointSizeF(height() / 2.0);
  QAbstractButton::resizeEvent(pEvent);
}

void CPanelDisplay::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.setFont(m_font);
  painter.setPen(QColor(255, 50, 50));
  painter.drawText(rect(), Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, m_strText);
  if (hasFocus())
    DrawPanelFocus(painter, this);
}
