/*
 * Paints a picture behind a dialog's controls, stretched, centred or tiled. SetBitmap stores the
 * mode and the picture and asks for a repaint; showEvent then prepares the labels and buttons, and
 * paintEvent draws by the stored mode. While no picture is loaded, both leave the dialog as
 * QDialog has it.
 */
#include "gui/pictures/PictureDlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>

CPictureDlg::CPictureDlg(QWidget* pParent) : QDialog(pParent) {}

bool CPictureDlg::SetBitmap(const QString& strResource, int nMode)
{
  m_nBackgroundMode = nMode;
  const bool bLoaded = m_dib.LoadBitmapResource(strResource);
  update();
  return bLoaded;
}

QList<QPoint> CPictureDlg::TilePositions(const QSize& client, const QSize& picture)
{
  QList<QPoint> positions;
  // A picture without width or height would never advance the loops below, so it yields no
  // positions.
  if (picture.width() < 1 || picture.height() < 1)
    return positions;
  // Tiles start inside the area and may run past its edge: 250 wide with a picture of 100 gives
  // columns at 0, 100 and 200, the last one cut off.
  for (int nY = 0; nY < client.height(); nY += picture.height())
    for (int nX = 0; nX < client.width(); nX += picture.width())
      positions << QPoint(nX, nY);
  return positions;
}

QPoint CPictureDlg::CentredPosition(const QSize& client, const QSize& picture)
{
  // Integer halves truncate toward zero, as the picture's place is worked out for any size.
  return {(client.width() - picture.width()) / 2, (client.height() - picture.height()) / 2};
}

bool CPictureDlg::IsTransparentControl(const QWidget* pControl)
{
  // Edit fields and sliders keep their own ground, so what they show stays readable.
  return qobject_cast<const QLabel*>(pControl) || qobject_cast<const QAbstractButton*>(pControl);
}

void CPictureDlg::showEvent(QShowEvent* pEvent)
{
  QDialog::showEvent(pEvent);
  if (!m_dib.IsLoaded())
    return;
  // The search takes in nested children too, and runs at each showing, so controls added since the
  // last one are covered.
  for (QWidget* pControl : findChildren<QWidget*>()) {
    if (!IsTransparentControl(pControl))
      continue;
    pControl->setAutoFillBackground(false);
    pControl->setAttribute(Qt::WA_TranslucentBackground);
  }
}

void CPictureDlg::paintEvent(QPaintEvent* pEvent)
{
  if (!m_dib.IsLoaded()) {
    QDialog::paintEvent(pEvent);
    return;
  }
  QPainter painter(this);
  const QSize client = size();
  const QSize picture(m_dib.GetWidth(), m_dib.GetHeight());
  switch (m_nBackgroundMode) {
  case PICTURE_STRETCH:
    m_dib.DrawStretched(painter, 0, 0, client.width(), client.height());
    break;
  case PICTURE_CENTRE: {
    // The dialog's own ground is already painted around a centred picture.
    const QPoint pt = CentredPosition(client, picture);
    m_dib.Draw(painter, pt.x(), pt.y());
    break;
  }
  default:
    for (const QPoint& pt : TilePositions(client, picture))
      m_dib.Draw(painter, pt.x(), pt.y());
    break;
  }
}
