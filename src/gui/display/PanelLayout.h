#pragma once

#include <QRect>
#include <QSize>

// The panel picture's size; the form is exactly this big.
constexpr int PANEL_PICTURE_WIDTH = 400;
constexpr int PANEL_PICTURE_HEIGHT = 265;

// Where a control of the panel's template lands on the picture, in pixels. The template is laid
// out in dialog units of an 8-point font (base units 6 x 13, each edge rounded as the window
// system maps a dialog), and the 197 x 129 unit template is then stretched onto the picture by
// picture size / template size in pixels, each edge truncated toward zero.
QRect PanelControlRect(const QRect& rcDialog);
