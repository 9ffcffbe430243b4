#pragma once

#include <QAbstractButton>

// A key or a text strip of the panel: transparent over the picture, so a key shows the key
// picture beneath it and a strip only its text, centred in the panel's 8-point font.
class CPanelButton : public QAbstractButton
{
  Q_OBJECT

public:
  explicit CPanelButton(QWidget* pParent);

  // Repaints only when the text changes.
  void SetStripText(const QString& strText);

protected:
  void paintEvent(QPaintEvent* pEvent) override;
};
