#pragma once

#include <QAbstractButton>

// The indicator's display window: red text on black, right-aligned at the top, in "Arial" at half
// the control's height in points.
class CPanelDisplay : public QAbstractButton
{
  Q_OBJECT

public:
  explicit CPanelDisplay(QWidget* pParent);

  // Repaints only when the text changes.
  void SetDisplayText(const QString& strText);
  QString GetDisplayText() const { return m_strText; }

protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;

private:
  QString m_strText;
  QFont m_font;
};
