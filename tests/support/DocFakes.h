/*
 * Implements the interfaces a CWevoDoc calls for views, prompts, dialogs, traffic and outputs, and
 * keeps each call's data in public fields for a test to check. Answers are steered the same way: a
 * test fills fields such as m_failAt, m_answers or m_fnSheet before it drives the document. Views
 * come from the factory and count themselves in its CViewLog through a plain pointer, so the
 * factory must outlive them.
 */
#pragma once

// Recorders standing in for the windows a document reaches through its seams.

#include "core/doc/DocDialogs.h"
#include "core/doc/Prompt.h"
#include "core/doc/Scale.h"
#include "core/doc/ScaleView.h"
#include "core/doc/ScaleViewFactory.h"
#include "core/doc/TrafficTerminal.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/output/Output.h"

#include <QList>
#include <QPoint>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <functional>

// Kept outside the views, so that a view's destruction can still be read after the view is gone.
// One log serves all views of a factory.
struct CViewLog
{
  int m_nCreated = 0;
  int m_nDestroyed = 0;
};

// A scale view that records what the document tells it. When bPolls is set it runs the poll timer
// a display runs: while on-line, PollScale at its record's refresh rate.
class CFakeScaleView : public CScaleView
{
public:
  CFakeScaleView(CWevoDoc* pDoc, CViewLog* pLog, bool bPolls) : m_pDoc(pDoc), m_pLog(pLog)
  {
    ++m_pLog->m_nCreated;
    // The address is read at each tick, so a view given another address polls that one. The
    // connection needs no context object, because m_timer is a member and ends with the view.
    if (bPolls)
      QObject::connect(&m_timer, &QTimer::timeout, [this] { m_pDoc->PollScale(m_nAddress); });
    m_bPolls = bPolls;
  }
  ~CFakeScaleView() override { ++m_pLog->m_nDestroyed; }

  void SetScaleAddress(int nAddress) override
  {
    m_nAddress = nAddress;
    // This also adds a false to m_onlineCalls, so the list holds one for every address set,
    // besides the document's own calls.
    SetOnline(false);
  }
  void SetOnline(bool bOnline) override
  {
    m_bOnline = bOnline;
    m_onlineCalls << bOnline;
    if (!m_bPolls)
      return;
    // The rate is read only here: a changed m_nRefreshMs counts from the next SetOnline(true). The
    // address must be set before, as the record is looked up by it.
    if (bOnline)
      m_timer.start(static_cast<int>(m_pDoc->GetScale(m_nAddress)->m_nRefreshMs));
    else
      m_timer.stop();
  }
  void OnUpdate(int nHint, const void* pObject) override
  {
    m_hints << nHint;
    // Only with this hint is pObject read, as a pointer to the address. The number itself is
    // copied, so the pointer need not stay valid after the call.
    if (nHint == DOC_HINT_CLOSE_VIEW)
      m_closedAddresses << *static_cast<const int*>(pObject);
  }
  void ShowFrame(bool bShow) override { m_bShown = bShow; }
  void UpdateFrameTitle() override { ++m_nTitleUpdates; }
  QPoint GetFramePosition() const override { return m_ptFrame; }
  void MoveFrame(const QPoint& ptTopLeft) override
  {
    m_ptFrame = ptTopLeft;
    m_moves << ptTopLeft;
  }

  int m_nAddress = 0;
  bool m_bOnline = false;
  bool m_bShown = true;
  int m_nTitleUpdates = 0;
  QPoint m_ptFrame;
  QList<QPoint> m_moves;
  QList<bool> m_onlineCalls;
  QList<int> m_hints;
  QList<int> m_closedAddresses;

private:
  CWevoDoc* m_pDoc;
  CViewLog* m_pLog;
  QTimer m_timer;
  bool m_bPolls = false;
};

// Makes fake views; the n-th creation (counting from 1) listed in m_failAt makes none.
class CFakeViewFactory : public CScaleViewFactory
{
public:
  // Failed calls count too. With m_failAt = {2}, three calls give a view, null and a view:
  // m_nCalls is 3 and m_log.m_nCreated is 2.
  CScaleView* CreateScaleView(CWevoDoc* pDoc) override
  {
    ++m_nCalls;
    if (m_failAt.contains(m_nCalls))
      return nullptr;
    return new CFakeScaleView(pDoc, &m_log, m_bPolls);
  }
  // The cast is unchecked: it holds only for a document whose views came from this factory. A
  // record without a view gives null.
  static CFakeScaleView* ViewOf(CWevoDoc& doc, int nAddress)
  {
    return static_cast<CFakeScaleView*>(doc.GetScale(nAddress)->m_pView);
  }

  CViewLog m_log;
  QSet<int> m_failAt;
  int m_nCalls = 0;
  bool m_bPolls = false;
};

struct CPromptCall
{
  QString m_strText;
  int m_nIcon;
  int m_nButtons;
};

// Records every message box and gives the queued answers, then OK or No.
class CRecordingPrompt : public CPrompt
{
public:
  int MessageBox(const QString& strText, int nIcon, int nButtons) override
  {
    m_calls << CPromptCall{strText, nIcon, nButtons};
    // Answers are used up in the order queued and are not checked against the buttons shown, so
    // one message box too many shifts all later answers.
    if (!m_answers.isEmpty())
      return m_answers.takeFirst();
    return nButtons == PROMPT_BUTTONS_YES_NO ? PROMPT_ANSWER_NO : PROMPT_ANSWER_OK;
  }
  QStringList Texts() const
  {
    QStringList texts;
    for (const CPromptCall& call : m_calls)
      texts << call.m_strText;
    return texts;
  }

  QList<CPromptCall> m_calls;
  QList<int> m_answers;
};

class CRecordingTerminal : public CTrafficTerminal
{
public:
  void AppendTraffic(const QString& strText) override { m_texts << strText; }
  QStringList m_texts;
};

// The settings sheet and direct-command dialog: each run calls the given function, which may
// change the values and decides the result.
class CFakeDialogs : public CDocDialogs
{
public:
  bool RunSettingsSheet(CWevoDoc* pDoc, CSerialPageValues& values) override
  {
    ++m_nSheetRuns;
    // Taken before m_fnSheet runs, so entry n - 1 tells whether the line was on-line as run n
    // began.
    m_sheetSawOnline << pDoc->GetLine().IsOnline();
    // The function gets the run number counted from 1, so it can act differently on a second run.
    // With no function set, the sheet counts as cancelled.
    return m_fnSheet ? m_fnSheet(m_nSheetRuns, values) : false;
  }
  bool RunDirectCommand(QString& strCommand, int& nAddress) override
  {
    m_commandsShown << strCommand;
    if (m_nCommandAddress != DIALOG_KEEP_ADDRESS)
      nAddress = m_nCommandAddress;
    return m_bCommandOk;
  }

  // Marks that the address passed in is left alone. Any other value, 0 and -1 included, is handed
  // back as the chosen address.
  static constexpr int DIALOG_KEEP_ADDRESS = -2;
  std::function<bool(int, CSerialPageValues&)> m_fnSheet;
  int m_nSheetRuns = 0;
  QList<bool> m_sheetSawOnline;
  QStringList m_commandsShown;
  int m_nCommandAddress = DIALOG_KEEP_ADDRESS;
  bool m_bCommandOk = true;
};

// An output that keeps what it is given.
class CRecordingOutput : public COutput
{
public:
  // nOpenResult is what every Open returns, so a test can play an output that fails to open.
  explicit CRecordingOutput(const QString& strName, int nOpenResult = 0) : m_nOpenResult(nOpenResult)
  {
    m_strName = strName;
  }
  int Configure() override { return 0; }
  int Open() override
  {
    ++m_nOpens;
    return m_nOpenResult;
  }
  int Close() override
  {
    ++m_nCloses;
    return 0;
  }
  int Write(const char* pData, quint32 nLength) override
  {
    // The length decides where the text ends, so pData needs no closing zero. Each call stays an
    // entry of its own, which lets a test see how the text was split.
    m_writes << QString::fromUtf8(pData, nLength);
    return 0;
  }
  OutputType GetType() const override { return OUTPUT_TYPE_FILE; }

  int m_nOpenResult;
  int m_nOpens = 0;
  int m_nCloses = 0;
  QStringList m_writes;
};

// Names two modules by full path instead of a wildcard, so other modules in that directory are not
// matched.
inline QStringList TestLeaderPatterns()
{
  return {QStringLiteral(WEVO_TEST_LEADER_DIR "/testleader.mlp"),
          QStringLiteral(WEVO_TEST_LEADER_DIR "/nullleader.mlp")};
}

constexpr quint16 TEST_LEADER_ID = 7001;
constexpr quint16 NULL_LEADER_ID = 7004;
