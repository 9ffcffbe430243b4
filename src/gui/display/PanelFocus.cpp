#include "gui/display/PanelFocus.h"

#include <QPainter>
#include <QWidget>

void DrawPanelFocus(QPainter& painter, const QWidget* pControl)
{
  // An amber dotted frame shows on the black panel as well as on the white bar and the housing.
  painter.save();
  painter.setPen(QPen(QColor(255, 160, 0), 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(pControl->rect().adjusted(0, 0, -1, -1));
  painter.restore();
}
