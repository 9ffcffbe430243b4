#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QPainter;

// A picture resource held as its own pixels, drawn straight from them on every paint. Pictures of
// up to 8 bits per pixel keep their colour table as their palette.
class CDib
{
public:
  CDib() = default;
  virtual ~CDib() = default;

  // Loads the picture resource strResource (":/pictures/splash.bmp"). On failure the picture is
  // left as it was and the result is false.
  bool LoadBitmapResource(const QString& strResource);
  bool IsLoaded() const { return !m_image.isNull(); }
  int GetWidth() const { return m_image.width(); }
  int GetHeight() const { return m_image.height(); }
  // Bits per pixel as held: 1, 4 or 8 for palette pictures, else 24.
  int GetBitCount() const { return m_nBitCount; }
  // The bytes of one pixel row, padded to a multiple of 4.
  int GetRowBytes() const { return RowBytes(GetWidth(), m_nBitCount); }
  // The palette: one entry per colour of the table, empty above 8 bits per pixel.
  QList<QRgb> GetPalette() const { return m_palette; }

  // Draws the whole picture into the rectangle (nX, nY, nWidth, nHeight), stretched as needed.
  virtual void DrawStretched(QPainter& painter, int nX, int nY, int nWidth, int nHeight) const;
  // At the picture's own size.
  virtual void Draw(QPainter& painter, int nX, int nY) const;

  // Row size of a picture held with nBitCount bits per pixel: 8-bit rows up to 8 bits, 24-bit above.
  static int RowBytes(int nWidth, int nBitCount);
  // Colours of the table for nBitCount: 2, 16, 256, or none.
  static int ColorTableSize(int nBitCount);

private:
  QImage m_image;
  int m_nBitCount = 0;
  QList<QRgb> m_palette;
};
