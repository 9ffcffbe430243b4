#pragma once

#include <QBasicTimer>
#include <QObject>

class QLabel;
class QStatusBar;

// The Caps Lock, Num Lock and Scroll Lock panes of the status bar. Their states are read from the
// X keyboard; where the platform has none to ask (offscreen, Wayland) the panes stay hidden.
class CLockIndicators : public QObject
{
  Q_OBJECT

public:
  explicit CLockIndicators(QStatusBar* pStatusBar);

  // Whether the states can be read here.
  bool IsAvailable() const { return m_pDisplay != nullptr; }
  // Reads the three states and shows each pane's text only while its lock is on.
  void Update();

protected:
  void timerEvent(QTimerEvent* pEvent) override;

private:
  void* m_pDisplay = nullptr;
  QLabel* m_panes[3] = {};
  unsigned long m_atoms[3] = {};
  QBasicTimer m_timer;
};
