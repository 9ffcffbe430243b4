#pragma once

class QPainter;
class QWidget;

// The focus frame of a panel control, so that keyboard users see where Tab has taken them.
void DrawPanelFocus(QPainter& painter, const QWidget* pControl);
