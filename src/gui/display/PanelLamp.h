#pragma once

#include <QAbstractButton>
#include <QImage>

// One lamp of the panel: the picture's lamp spot under it is painted lit or dark. The spot is
// given as a mask the size of the control, taken once from the picture, and both looks are made
// once from the picture beneath, so painting neither fills nor draws the form behind the lamp.
class CPanelLamp : public QAbstractButton
{
  Q_OBJECT

public:
  CPanelLamp(const QImage& background, const QImage& spotMask, QRgb rgbLit, QWidget* pParent);

  // Repaints only when the state changes.
  void SetLit(bool bLit);

protected:
  void paintEvent(QPaintEvent* pEvent) override;

private:
  QImage m_imgLit;
  QImage m_imgDark;
  bool m_bLit = false;
};
