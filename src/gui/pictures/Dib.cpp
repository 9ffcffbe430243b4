/*
 * Loads a picture with QImage, records its depth and palette, and paints it through DrawStretched,
 * which draws nothing until a load has succeeded.
 */
#include "gui/pictures/Dib.h"

#include <QPainter>

bool CDib::LoadBitmapResource(const QString& strResource)
{
  QImage image(strResource);
  if (image.isNull())
    return false;
  const bool bPalette = image.depth() <= 8;
  m_nBitCount = bPalette ? image.depth() : 24;
  m_palette.clear();
  if (bPalette) {
    m_palette = image.colorTable();
    // A table shorter than the depth allows is filled up, as the picture's header counts it.
    m_palette.resize(ColorTableSize(m_nBitCount), qRgb(0, 0, 0));
  }
  m_image = std::move(image);
  return true;
}

void CDib::DrawStretched(QPainter& painter, int nX, int nY, int nWidth, int nHeight) const
{
  if (m_image.isNull())
    return;
  painter.drawImage(QRect(nX, nY, nWidth, nHeight), m_image);
}

void CDib::Draw(QPainter& painter, int nX, int nY) const
{
  DrawStretched(painter, nX, nY, GetWidth(), GetHeight());
}

int CDib::RowBytes(int nWidth, int nBitCount)
{
  const int nBits = nBitCount <= 8 ? 8 : 24;
  // Rounds the bits up to whole 32-bit units and counts 4 bytes for each: 3 pixels of 24 bits are
  // 72 bits, (72 + 31) / 32 is 3, so 12 bytes.
  return (nWidth * nBits + 31) / 32 * 4;
}

int CDib::ColorTableSize(int nBitCount)
{
  switch (nBitCount) {
  case 1:
    return 2;
  case 4:
    return 16;
  case 8:
    return 256;
  default:
    return 0;
  }
}
