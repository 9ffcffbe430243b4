#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a new window can go without covering any window already there: the first free place in
// reading order (top to bottom, then left to right) inside the first region that has one.
class CClearPlacement
{
public:
  // True with the top-left corner in ptAt when a window of size fits whole into one of regions,
  // tried in their order, clear of every rectangle in taken; false, ptAt unchanged, when none has
  // room.
  static bool Find(const QSize& size, const QList<QRect>& taken, const QList<QRect>& regions, QPoint& ptAt);
};
