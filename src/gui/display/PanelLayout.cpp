/*
 * Converts template rectangles to picture pixels in two steps, dialog units to rounded pixels and
 * then a stretch that truncates.
 */
#include "gui/display/PanelLayout.h"

#include "gui/display/PanelTemplate.h"

namespace {

constexpr int BASE_UNIT_X = 6;
constexpr int BASE_UNIT_Y = 13;

// a * b / c rounded to the nearest integer, halves away from zero, for non-negative operands.
constexpr int MulDiv(int a, int b, int c)
{
  // For 45 units across, 45 * 6 / 4 is 67.5, and (540 + 4) / 8 gives 68.
  return (2 * a * b + c) / (2 * c);
}

constexpr int DialogX(int nUnits)
{
  return MulDiv(nUnits, BASE_UNIT_X, 4);
}

constexpr int DialogY(int nUnits)
{
  return MulDiv(nUnits, BASE_UNIT_Y, 8);
}

} // namespace

QRect PanelControlRect(const QRect& rcDialog)
{
  const double dScaleX = double(PANEL_PICTURE_WIDTH) / DialogX(PANEL_TEMPLATE_WIDTH);
  const double dScaleY = double(PANEL_PICTURE_HEIGHT) / DialogY(PANEL_TEMPLATE_HEIGHT);
  const int nLeft = int(DialogX(rcDialog.x()) * dScaleX);
  const int nTop = int(DialogY(rcDialog.y()) * dScaleY);
  // Mapping the right edge instead of the width lets neighbours meet: one strip ends at unit 77,
  // where the next begins.
  const int nRight = int(DialogX(rcDialog.x() + rcDialog.width()) * dScaleX);
  const int nBottom = int(DialogY(rcDialog.y() + rcDialog.height()) * dScaleY);
  return QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
}
