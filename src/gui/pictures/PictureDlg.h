#pragma once

#include "gui/pictures/Dib.h"

#include <QDialog>
#include <QList>
#include <QPoint>

// How a dialog's picture covers it.
enum PictureMode : int {
  PICTURE_TILE = 0, // any value other than the two below
  PICTURE_STRETCH = 1,
  PICTURE_CENTRE = 2,
};

// A dialog laid over a picture: labels and buttons let it show through, edit fields and sliders
// keep their own colours.
class CPictureDlg : public QDialog
{
  Q_OBJECT

public:
  explicit CPictureDlg(QWidget* pParent = nullptr);

  // Stores nMode and loads strResource; the load result.
  bool SetBitmap(const QString& strResource, int nMode);
  int GetBackgroundMode() const { return m_nBackgroundMode; }
  const CDib& GetDib() const { return m_dib; }

  // Where a tiled picture is drawn in a client area, rows from the top, columns from the left.
  static QList<QPoint> TilePositions(const QSize& client, const QSize& picture);
  // Where a centred picture is drawn; negative when the area is smaller.
  static QPoint CentredPosition(const QSize& client, const QSize& picture);
  // Whether a control lets the picture show through.
  static bool IsTransparentControl(const QWidget* pControl);

protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void showEvent(QShowEvent* pEvent) override;

private:
  CDib m_dib;
  int m_nBackgroundMode = 0;
};
