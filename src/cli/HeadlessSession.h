#pragma once

#include "HeadlessPrompt.h"
#include "HeadlessTerminal.h"
#include "HeadlessViewFactory.h"
#include "RunObserver.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class CReadingTap;
class CWevoDoc;

// One set-up run headless, as the desktop program runs an open, on-line document: the line
// on-line, every configured indicator polled at its rate, the outputs open, every printout record
// to the measurements. Prompts go to stderr; what the run sees goes to the observer, if any.
class CHeadlessSession : public QObject
{
  Q_OBJECT

public:
  // pObserver (may be null: nothing is reported) must outlive the session.
  explicit CHeadlessSession(CRunObserver* pObserver, QObject* pParent = nullptr);
  // Closes at once when still open.
  ~CHeadlessSession() override;

  // Opens strPath and brings it on-line whatever its stored flag says. CLI_EXIT_OK, or
  // CLI_EXIT_FAILED after a one-line message on stderr (file not loadable, port not openable).
  int Open(const QString& strPath);
  // Stops polling, lets the requests already queued be carried out and their results reach the
  // document, then closes it (Closed). A reading the line has taken is thus never dropped. Gives
  // up waiting after SESSION_DRAIN_LIMIT_MS.
  void Close();
  // Closes the document now; the request in flight and those queued are dropped (Closed).
  void CloseNow();
  bool IsOpen() const { return m_nState == STATE_OPEN; }
  bool IsClosing() const { return m_nState == STATE_DRAINING; }

signals:
  // The document has been closed; emitted once.
  void Closed();

private:
  enum State { STATE_IDLE, STATE_OPEN, STATE_DRAINING, STATE_CLOSED };

  void AttachDisplayWindows();
  void AddReadingTap();
  void CheckDrained();

  CRunObserver m_quiet;
  CRunObserver* m_pObserver;
  CHeadlessPrompt m_prompt;
  CHeadlessViewFactory m_viewFactory;
  CHeadlessTerminal m_terminal;
  std::unique_ptr<CWevoDoc> m_pDoc;
  // Owned by the document's measurements while it is filed there.
  CReadingTap* m_pTap = nullptr;
  QString m_strTapName;
  State m_nState = STATE_IDLE;
  QTimer m_drainTimer;
  QElapsedTimer m_drainClock;
};

// How long a clean close waits for the requests already queued.
constexpr int SESSION_DRAIN_LIMIT_MS = 10000;
