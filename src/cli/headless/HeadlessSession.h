#pragma once

#include "cli/headless/HeadlessPrompt.h"
#include "cli/headless/HeadlessTerminal.h"
#include "cli/headless/HeadlessViewFactory.h"
#include "cli/run/RunObserver.h"
#include "core/line/LineTiming.h"

#include <QObject>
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
  // Closes when still open.
  ~CHeadlessSession() override;

  // Opens strPath and brings it on-line in eTiming whatever its stored flag says. CLI_EXIT_OK, or
  // CLI_EXIT_FAILED after a one-line message on stderr (file not loadable, port not openable).
  int Open(const QString& strPath, LineTiming eTiming);
  // Closes the document (Closed). The document lets the exchange in flight finish first, so a
  // reading the line has taken is never dropped; the requests still queued are.
  void Close();
  bool IsOpen() const { return m_nState == STATE_OPEN; }
  // How many indicators the open set-up polls; 0 before opening and after closing.
  int GetIndicatorCount() const;
  // The records the outputs reported lost since the set-up was opened, those of the closing too.
  qsizetype GetLostCount() const { return m_nLost; }
  // The open document; null before opening and after closing.
  CWevoDoc* GetDocument() const { return m_pDoc.get(); }

signals:
  // The document is about to be closed: the last moment it may be read.
  void Closing();
  // The document has been closed; emitted once.
  void Closed();

private:
  enum State { STATE_IDLE, STATE_OPEN, STATE_CLOSED };

  void AttachDisplayWindows();
  void AddReadingTap();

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
  qsizetype m_nLost = 0;
};
