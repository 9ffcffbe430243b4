#pragma once

#include <QBasicTimer>
#include <QObject>

class CWevoDoc;

// The document's receiver on the user-interface thread: the line posts its completion and notice
// events here, and it carries the document's listening timer. It hands all to its document.
class CPollingTimerSink : public QObject
{
  Q_OBJECT

public:
  explicit CPollingTimerSink(CWevoDoc* pDoc);

  // Starts the document timer nTimerId every nPeriodMs; OnTimer(nTimerId) on each tick. One timer.
  void StartTimer(int nTimerId, int nPeriodMs);
  void KillTimer();
  bool IsTimerActive() const { return m_timer.isActive(); }
  // Delivers every completion and notice still posted to this sink, in order, before it is
  // destroyed.
  void DrainNotifications();

protected:
  bool event(QEvent* pEvent) override;
  void timerEvent(QTimerEvent* pEvent) override;

private:
  CWevoDoc* m_pDoc;
  QBasicTimer m_timer;
  int m_nTimerId = 0;
};
