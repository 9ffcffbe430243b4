#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

// The pixels of picture that a fill from ptSeed reaches without crossing pure black (0, 0, 0),
// moving up, down, left and right and staying inside rcArea (picture coordinates). The result is
// an 8-bit alpha mask of rcArea's size: 255 where filled, 0 elsewhere; nothing is filled when the
// seed is black or outside rcArea. Pixels outside the picture count as not black, so without a
// picture the whole area is filled.
QImage FloodFillMask(const QImage& picture, const QRect& rcArea, const QPoint& ptSeed);
