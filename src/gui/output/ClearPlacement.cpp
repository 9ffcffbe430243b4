#include "gui/output/ClearPlacement.h"

#include <algorithm>

bool CClearPlacement::Find(const QSize& size, const QList<QRect>& taken, const QList<QRect>& regions,
                           QPoint& ptAt)
{
  for (const QRect& rcRegion : regions) {
    // A free place that lies as far up and left as it can has its left edge at the region's or at
    // the right edge of a window there, and its top edge likewise.
    QList<int> xs{rcRegion.left()};
    QList<int> ys{rcRegion.top()};
    for (const QRect& rcTaken : taken) {
      xs << rcTaken.right() + 1;
      ys << rcTaken.bottom() + 1;
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (int y : ys) {
      for (int x : xs) {
        const QRect rcWindow(QPoint(x, y), size);
        if (!rcRegion.contains(rcWindow) ||
            std::any_of(taken.begin(), taken.end(), [&](const QRect& rc) { return rc.intersects(rcWindow); }))
          continue;
        ptAt = rcWindow.topLeft();
        return true;
      }
    }
  }
  return false;
}
