/*
 * Fills outwards from a seed with an explicit stack of pixels instead of recursion, so a large
 * area cannot exhaust the call stack. The mask serves as both the result and the record of visited
 * pixels.
 */
#include "gui/display/FloodFill.h"

#include <vector>

namespace {

bool IsBorder(const QImage& picture, const QPoint& pt)
{
  return picture.valid(pt) && (picture.pixel(pt) & 0xFFFFFF) == 0;
}

} // namespace

QImage FloodFillMask(const QImage& picture, const QRect& rcArea, const QPoint& ptSeed)
{
  QImage mask(rcArea.size(), QImage::Format_Alpha8);
  mask.fill(0);
  if (!rcArea.contains(ptSeed) || IsBorder(picture, ptSeed))
    return mask;
  std::vector<QPoint> pending{ptSeed};
  mask.scanLine(ptSeed.y() - rcArea.top())[ptSeed.x() - rcArea.left()] = 255;
  while (!pending.empty()) {
    const QPoint pt = pending.back();
    pending.pop_back();
    for (const QPoint& step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
      const QPoint next = pt + step;
      if (!rcArea.contains(next))
        continue;
      // Marked when pushed, not when popped, so each pixel enters the stack at most once.
      uchar& filled = mask.scanLine(next.y() - rcArea.top())[next.x() - rcArea.left()];
      if (filled || IsBorder(picture, next))
        continue;
      filled = 255;
      pending.push_back(next);
    }
  }
  return mask;
}
