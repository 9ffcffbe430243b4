#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal on the event loop. The handler only writes the signal
// number into a socket pair (all it may do safely); a notifier on the loop's thread reads it.
// Only one watcher may exist at a time; the previous handlers come back when it is destroyed.
class CSignalWatcher : public QObject
{
  Q_OBJECT

public:
  explicit CSignalWatcher(QObject* pParent = nullptr);
  ~CSignalWatcher() override;

  // FALSE when the socket pair or the handlers could not be set up.
  bool IsValid() const { return m_bValid; }

signals:
  // SIGINT or SIGTERM arrived; nSignal says which.
  void Stopped(int nSignal);

private:
  static void OnSignal(int nSignal);
  void OnReadable();

  int m_fdRead = -1;
  int m_fdWrite = -1;
  bool m_bValid = false;
  QSocketNotifier* m_pNotifier = nullptr;
  struct sigaction m_oldInt = {};
  struct sigaction m_oldTerm = {};
};
