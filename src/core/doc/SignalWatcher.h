#pragma once

#include <QList>
#include <QObject>
#include <csignal>
#include <initializer_list>

class QSocketNotifier;

// The signals that end a program cleanly: a stop asked for (SIGINT, SIGTERM), a terminal that
// went away (SIGHUP) and a quit from the keyboard (SIGQUIT).
inline constexpr std::initializer_list<int> SIGNALS_STOP = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Turns the given signals into a Qt signal on the event loop, so that a program ends through its
// own closing (the exchange in flight finishes, its records are written) instead of at once. The
// handler only writes the signal number into a socket pair (all it may do safely); a notifier on
// the loop's thread reads it. Only one watcher may exist at a time; the previous handlers come
// back when it is destroyed.
class CSignalWatcher : public QObject
{
  Q_OBJECT

public:
  explicit CSignalWatcher(std::initializer_list<int> signalNumbers = SIGNALS_STOP,
                          QObject* pParent = nullptr);
  ~CSignalWatcher() override;

  // FALSE when the socket pair or the handlers could not be set up.
  bool IsValid() const { return m_bValid; }

signals:
  // One of the watched signals arrived; nSignal says which.
  void Stopped(int nSignal);

private:
  struct CSaved
  {
    int m_nSignal;
    struct sigaction m_action;
  };

  static void OnSignal(int nSignal);
  void OnReadable();

  int m_fdRead = -1;
  int m_fdWrite = -1;
  bool m_bValid = false;
  QSocketNotifier* m_pNotifier = nullptr;
  QList<CSaved> m_saved;
};
