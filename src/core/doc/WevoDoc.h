#pragma once

#include "core/doc/DocLeaderHost.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class CArchive;
class CDocDialogs;
class CDurableFile;
class CEventLog;
class CIndicatorLine;
class CLineHealth;
class CLineRequest;
class CMeasLeaderRegistry;
class CMeasStateNotifier;
class CMeasurementMap;
class COutput;
class COutputDeliveries;
class COutputMap;
class CPollingTimerSink;
class CPrompt;
class CScale;
class CScaleTable;
class CScaleView;
class CScaleViewFactory;
class CTrafficTerminal;
class CWeightValue;

constexpr int DOC_FIRST_ADDRESS = 1;
constexpr int DOC_LAST_ADDRESS = 99;
// The document timer: listening for unsolicited data on the line.
constexpr int DOC_TIMER_LISTEN = 100;
constexpr int DOC_TIMER_LISTEN_MS = 3000;
// A finished request arrives as notification DOC_NOTIFY_BASE + its request type.
constexpr int DOC_NOTIFY_BASE = 1024;
constexpr const char* DOC_SIGNATURE = "RV3100-000001";
// OnSettings results.
constexpr int DOC_SETTINGS_ACCEPTED = 0;
constexpr int DOC_SETTINGS_CANCELLED = -1;
// GetLoadError when the file itself could not be read.
constexpr int DOC_LOAD_ERROR_FILE = -1;
// GetLoadError when the path names a FIFO, a device or a directory, which is never read.
constexpr int DOC_LOAD_ERROR_NOT_REGULAR = -2;

// One complete set-up: the line, the 99 scale records, the outputs, the measurements and the
// leader modules they come from. Everything runs on the user-interface thread; windows are
// reached only through the seams set with the Set... operations, each of which may be left unset.
class CWevoDoc : public QObject
{
  Q_OBJECT

public:
  // Builds the members, then scans for leader modules over pluginPatterns for this document.
  explicit CWevoDoc(const QStringList& pluginPatterns, QObject* pParent = nullptr);
  // The same on a line made by the caller, as a test makes one with a port of its own.
  CWevoDoc(const QStringList& pluginPatterns, std::unique_ptr<CIndicatorLine> pLine,
           QObject* pParent = nullptr);
  // Destroys the views, then every measurement, then unloads the leaders, then the rest.
  ~CWevoDoc() override;

  void SetScaleViewFactory(CScaleViewFactory* pFactory) { m_pViewFactory = pFactory; }
  void SetPrompt(CPrompt* pPrompt) { m_pPrompt = pPrompt; }
  void SetDialogs(CDocDialogs* pDialogs) { m_pDialogs = pDialogs; }
  // The terminal view; closing it is the caller's cue to close the document.
  void SetTerminalView(CTrafficTerminal* pTerminal) { m_pTerminal = pTerminal; }
  CTrafficTerminal* GetTerminalView() const { return m_pTerminal; }

  CIndicatorLine& GetLine() { return *m_pLine; }
  CScaleTable& GetScaleTable() { return *m_pScales; }
  COutputMap& GetOutputs() { return *m_pOutputs; }
  CMeasurementMap& GetMeasurements() { return *m_pMeasurements; }
  CMeasLeaderRegistry& GetLeaders() { return *m_pLeaders; }
  CMeasLeaderHost& GetHost() { return m_host; }
  // What changed on the line, and how each configured indicator is doing: fed by the document
  // from the exchanges, late replies, records, output reports, line states and settings it sees.
  CEventLog& GetEvents() { return *m_pEvents; }
  CLineHealth& GetHealth() { return *m_pHealth; }
  // The receiver of the line's completions while the document is open; null before and after.
  CPollingTimerSink* GetSink() const { return m_pSink.get(); }

  // The record of nAddress, or null unless 1 <= nAddress <= 99.
  CScale* GetScale(int nAddress) const;
  // A copy of the record's name; "" outside 1..99.
  QString GetScaleName(int nAddress) const;
  int GetFirstAddress() const { return DOC_FIRST_ADDRESS; }
  int GetLastAddress() const { return DOC_LAST_ADDRESS; }
  // The output named exactly strName, or null.
  COutput* FindOutput(const QString& strName) const;
  // Output names one by one: the first position is -1 when there are none; GetNextOutputName
  // returns the name at nPosition and advances it, to -1 after the last.
  qsizetype GetFirstOutputPosition() const;
  QString GetNextOutputName(qsizetype& nPosition) const;
  // Opens every output; a failure is shown as "Error initializing output: " + name and the rest
  // are still opened. Then starts delivering to them (blocks kept from an earlier run first).
  // The number opened.
  int OpenOutputs();
  // Stops the deliveries (a working output takes what waits), then closes every output; the number
  // closed without failure.
  int CloseOutputs();
  // Routes a leader's write: -1 when no output has exactly that name. An open output other than a
  // display is written on a thread of its own: 0 once the block is queued (kept until the output
  // takes it), -1 when its spool is full. Others give their Write result.
  int WriteOutput(const QString& strOutputName, const char* pData, quint32 nLength);

  // Queues one polling round for nAddress ("Y", "?S", "?I"); nothing while closing or off-line.
  void PollScale(int nAddress);
  // Queues a key command while on-line: the line's result; 0 and nothing queued when off-line.
  int SendScaleCommand(int nAddress, const QString& strCommand);
  // Queues limits and tare for nAddress; the line's result, 0 when nAddress has no record.
  int SendLimits(int nAddress, const CWeightValue& over, const CWeightValue& under, const CWeightValue& tare);
  // Typed text from the terminal: runs the direct-command dialog and queues its command.
  // 1 when a command was queued, else 0 (off-line: an error message, nothing sent).
  int SendDirectCommand(const QString& strText);

  // Hands one printout record to every measurement, as gross, net, tare.
  void FeedReading(int nAddress, const CWeightValue& gross, const CWeightValue& tare,
                   const CWeightValue& net);
  // The document timer: DOC_TIMER_LISTEN queues a listening request; others are ignored.
  void OnTimer(int nTimerId);
  // One finished request from the line, owned by the document from here on and destroyed on return.
  void OnLineNotification(int nId, std::unique_ptr<CLineRequest> pRequest);
  // A notice of the line's transport (a LineNoticeKind): the port lost or back, which sets the
  // health table's line state, or something refused (another device at the port's name, settings
  // a server did not take) or settings told refused in force after all, which are logged. Each is
  // written in the terminal and emitted as LineReport. Ignored while off-line, for a lost line
  // that is lost, and a reopened one that was not.
  void OnLineNotice(int nKind, const QString& strText);

  // Shows or hides the display of nAddress and sets or clears its show flag; 0 outside 1..99,
  // else 1. Does not mark the document modified.
  int ShowScaleDisplay(int nAddress, bool bShow);
  // Makes the view of nAddress through the factory; 1 on success, 0 when none was made.
  int CreateScaleView(int nAddress);
  // Tells every view (hint 1) and destroys the view of nAddress.
  void CloseScaleView(int nAddress);
  // An indicator moved from nOld to nNew: the view of nOld, if any, becomes nNew's (any view nNew
  // still had is closed first) and is bound to nNew; nOld keeps none. False when either address
  // is outside 1..99 or they are equal.
  bool MoveScaleView(int nOld, int nNew);
  // Brings the views in line with the scale table: a view for each configured record, shown or
  // hidden after its show flag; none for free records. The health table takes the same indicators.
  void SyncScaleViews();
  // SetOnline on the view of each configured record, in address order; the health table takes the
  // line's port and the new state.
  void SetViewsOnline(bool bOnline);
  // OnUpdate(nHint, pObject) on every scale view in address order.
  void UpdateAllViews(int nHint, const void* pObject);

  // An automatic detection that found nFound indicators has updated the scale table: the event log
  // takes the addresses it found. Not for a scan whose port could not be opened.
  void NoteDetection(int nFound);

  // The Settings command: DOC_SETTINGS_ACCEPTED, or DOC_SETTINGS_CANCELLED (also with no dialogs).
  int OnSettings();
  // File New: starts the timer, then the Settings sheet; false when it was cancelled, and the
  // caller discards the document.
  bool OnNewDocument();
  // File Open: loads strPath, reconnects when it was stored on-line, makes the views and opens
  // the outputs. False when the file could not be loaded (GetLoadError says why); the document is
  // then closing and the caller discards it.
  bool OnOpenDocument(const QString& strPath);
  // Writes the document to strPath through a CDurableFile: the old file is replaced only by a
  // complete, synced new one. False on failure, the old file intact and the system's reason in
  // GetSaveError(). Clears the modified flag on success.
  bool OnSaveDocument(const QString& strPath);
  // The same through file, which is opened, written and committed here; the document takes its
  // path on success.
  bool SaveDocument(CDurableFile& file);
  // Why the last save failed ("No space left on device", "not a regular file"), or empty.
  QString GetSaveError() const { return m_strSaveError; }
  // Stops the timer, finishes the line's work (FinishLineWork), takes the line off-line, drops
  // any completion posted after that, stops the output deliveries, destroys the views. The caller
  // destroys the document afterwards.
  void OnCloseDocument();
  // Drops the requests not yet started, lets the exchange in flight finish with its own waits and
  // hands its result, and every completion already posted, to the document: a printout the
  // indicator has given up reaches the measurements. Settings and closing call it before they
  // take the line off-line.
  void FinishLineWork();
  // Writes or reads the whole document through ar; loading throws CArchiveException.
  void Serialize(CArchive& ar);
  // The CArchiveException cause of the last failed load, DOC_LOAD_ERROR_FILE,
  // DOC_LOAD_ERROR_NOT_REGULAR, or 0.
  int GetLoadError() const { return m_nLoadError; }
  // Why the last load failed when the cause alone does not say ("a text of 209715200 characters,
  // longer than any field can use ..."), or empty.
  QString GetLoadDetail() const { return m_strLoadDetail; }
  // The reason given for a text longer than ARCHIVE_MAX_TEXT, which Serialize refuses in both
  // directions.
  static QString DescribeTextTooLong(qint64 nLength);

  bool IsClosing() const { return m_bClosing; }
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool bModified = true);
  QString GetPathName() const { return m_strPathName; }

signals:
  // The modified state changed.
  void ModifiedChanged(bool bModified);
  // An output failed, works again, or dropped, lost or kept records (OutputReportKind, with their
  // number); once per outage, with the text to show.
  void OutputReport(int nKind, const QString& strOutput, qsizetype nRecords, const QString& strText);
  // A reply of the indicator at nAddress came after its exchange (of type nType) gave up; it is
  // shown in the terminal, and a printout still reaches the measurements.
  void LateReply(int nAddress, int nType, const QString& strText);
  // The line was lost, came back, refused something or took it after all (a LineNoticeKind);
  // strText is the text of its event, to show where the user looks.
  void LineReport(int nKind, const QString& strText);

private:
  void OnLateReply(const CLineRequest& request);
  void OnExchangeDone(const CLineRequest& request);
  void SetHealthPort();
  void StoreDisplayPositions();
  void StartDocumentTimer();

  CDocLeaderHost m_host;
  // Before everything that may report to them.
  std::unique_ptr<CEventLog> m_pEvents;
  std::unique_ptr<CLineHealth> m_pHealth;
  quint32 m_nTimerId = 0;
  bool m_bClosing = false;
  // What the direct-command dialog remembers between uses.
  QString m_strDirectCommand;
  int m_nDirectAddress = -1;
  std::unique_ptr<CIndicatorLine> m_pLine;
  std::unique_ptr<CPollingTimerSink> m_pSink;
  std::unique_ptr<COutputMap> m_pOutputs;
  // Declared after the outputs, so that it stops before they go.
  std::unique_ptr<COutputDeliveries> m_pDeliveries;
  std::unique_ptr<CScaleTable> m_pScales;
  std::unique_ptr<CMeasurementMap> m_pMeasurements;
  // Passes the indicators' live state on to the measurements that listen for it.
  std::unique_ptr<CMeasStateNotifier> m_pStateNotifier;
  std::unique_ptr<CMeasLeaderRegistry> m_pLeaders;
  // The views by address - 1; CScale::m_pView points into this.
  std::array<std::unique_ptr<CScaleView>, DOC_LAST_ADDRESS> m_views;

  CScaleViewFactory* m_pViewFactory = nullptr;
  CPrompt* m_pPrompt = nullptr;
  CDocDialogs* m_pDialogs = nullptr;
  CTrafficTerminal* m_pTerminal = nullptr;
  bool m_bModified = false;
  int m_nLoadError = 0;
  QString m_strSaveError;
  QString m_strLoadDetail;
  QString m_strPathName;
};
