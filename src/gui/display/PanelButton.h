#pragma once

#include <QAbstractButton>
#include <QImage>

// A key or a text strip of the panel: it shows the piece of the picture beneath it, so a key is
// its key picture and a strip only its text, centred in the panel's 8-point font. Drawing the
// piece itself keeps a changed strip from repainting the form behind it.
class CPanelButton : public QAbstractButton
{
  Q_OBJECT

public:
  CPanelButton(const QImage& background, QWidget* pParent);

  // Repaints only when the text changes.
  void SetStripText(const QString& strText);

protected:
  void paintEvent(QPaintEvent* pEvent) override;

private:
  QImage m_background;
};
