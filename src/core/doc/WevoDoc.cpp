/*
 * Ties the indicator line to the scale records, their views, the measurements and the outputs.
 * Polls and commands go into the line's queue; the replies come back through the sink to
 * OnLineNotification, which updates the record first and then feeds the views, the terminal or,
 * through FeedReading, the measurements. OnNewDocument starts the sink before OnSettings opens the
 * port, and OnSettings takes the line, views and outputs down around its dialog. OnCloseDocument
 * drains the line before it destroys the sink and the views; m_bClosing makes replies that arrive
 * after that drain fall away.
 */
#include "core/doc/WevoDoc.h"

#include "core/CoreStrings.h"
#include "core/doc/DocDialogs.h"
#include "core/doc/PollingTimerSink.h"
#include "core/doc/Prompt.h"
#include "core/doc/ScaleTable.h"
#include "core/doc/ScaleView.h"
#include "core/doc/ScaleViewFactory.h"
#include "core/doc/TrafficTerminal.h"
#include "core/health/EventLog.h"
#include "core/health/EventTexts.h"
#include "core/health/LineHealth.h"
#include "core/line/IndicatorLine.h"
#include "core/line/LineRequest.h"
#include "core/line/LineTransport.h"
#include "core/line/ReplyDecoder.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasStateNotifier.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/Output.h"
#include "core/output/OutputDeliveries.h"
#include "core/output/OutputDelivery.h"
#include "core/output/OutputMap.h"

CWevoDoc::CWevoDoc(const QStringList& pluginPatterns, QObject* pParent)
    : CWevoDoc(pluginPatterns, std::make_unique<CIndicatorLine>(), pParent)
{
}

CWevoDoc::CWevoDoc(const QStringList& pluginPatterns, std::unique_ptr<CIndicatorLine> pLine, QObject* pParent)
    : QObject(pParent), m_host(this), m_pEvents(std::make_unique<CEventLog>()),
      m_pHealth(std::make_unique<CLineHealth>(m_pEvents.get())), m_pLine(std::move(pLine)),
      m_pOutputs(std::make_unique<COutputMap>()), m_pDeliveries(std::make_unique<COutputDeliveries>()),
      m_pScales(std::make_unique<CScaleTable>()), m_pMeasurements(std::make_unique<CMeasurementMap>()),
      m_pStateNotifier(std::make_unique<CMeasStateNotifier>(*m_pMeasurements)),
      m_pLeaders(std::make_unique<CMeasLeaderRegistry>())
{
  m_pLeaders->Scan(&m_host, pluginPatterns);
  // Signal to signal: a delivery's report leaves as the document's own OutputReport, so the log
  // connection below sees it together with the leaders' reports.
  connect(m_pDeliveries.get(), &COutputDeliveries::OutputReport, this, &CWevoDoc::OutputReport);
  // Reports of the leaders' own deliveries (CMeasLeaderHost::Report) come through the same signal.
  connect(this, &CWevoDoc::OutputReport, m_pEvents.get(),
          [this](int nKind, const QString&, qsizetype, const QString& strText) {
            // A kind that matches none of the four tests is logged as EVENT_OUTPUT_LOST.
            const int nEvent = nKind == OUTPUT_REPORT_FAILED      ? EVENT_OUTPUT_FAILED
                               : nKind == OUTPUT_REPORT_RECOVERED ? EVENT_OUTPUT_RECOVERED
                               : nKind == OUTPUT_REPORT_KEPT      ? EVENT_OUTPUT_KEPT
                               : nKind == OUTPUT_REPORT_NOT_KEPT  ? EVENT_OUTPUT_NOT_KEPT
                                                                  : EVENT_OUTPUT_LOST;
            m_pEvents->Add(nEvent, 0, strText);
          });
}

CWevoDoc::~CWevoDoc()
{
  // A worker still running would post to a sink that is about to go.
  OnCloseDocument();
  // The objects live in the leader modules: gone before the modules are unloaded.
  m_pMeasurements->RemoveAll();
  m_pLeaders->FreeAll();
}

CScale* CWevoDoc::GetScale(int nAddress) const
{
  // The loops from DOC_FIRST_ADDRESS to DOC_LAST_ADDRESS use the result unchecked, so the table
  // has to cover that whole range. Elsewhere a non-null result is the check made before nAddress -
  // 1 indexes m_views.
  if (nAddress < DOC_FIRST_ADDRESS || nAddress > DOC_LAST_ADDRESS)
    return nullptr;
  return m_pScales->GetScale(nAddress);
}

QString CWevoDoc::GetScaleName(int nAddress) const
{
  const CScale* pScale = GetScale(nAddress);
  return pScale ? pScale->m_strName : QString();
}

COutput* CWevoDoc::FindOutput(const QString& strName) const
{
  return m_pOutputs->Find(strName);
}

qsizetype CWevoDoc::GetFirstOutputPosition() const
{
  return m_pOutputs->GetStartPosition();
}

QString CWevoDoc::GetNextOutputName(qsizetype& nPosition) const
{
  QString strName;
  // GetNext moves nPosition on to the following output; a negative position ends the walk, as in
  // OpenOutputs.
  m_pOutputs->GetNext(nPosition, &strName);
  return strName;
}

// Returns how many outputs opened. One that fails is reported by name and does not stop the rest:
// three outputs with one failure give 2.
int CWevoDoc::OpenOutputs()
{
  int nOpened = 0;
  for (qsizetype nPosition = m_pOutputs->GetStartPosition(); nPosition >= 0;) {
    QString strName;
    COutput* pOutput = m_pOutputs->GetNext(nPosition, &strName);
    if (pOutput->Open() >= 0)
      ++nOpened;
    else if (m_pPrompt)
      m_pPrompt->MessageBox(CoreString(IDS_ERROR_INIT_OUTPUT) + strName, PROMPT_ICON_NONE, PROMPT_BUTTONS_OK);
  }
  // Started once Open() has been tried on all outputs; the whole map is passed, including those
  // that failed to open.
  m_pDeliveries->StartAll(*m_pOutputs);
  return nOpened;
}

int CWevoDoc::CloseOutputs()
{
  // The reverse order of OpenOutputs: deliveries stop before the first Close(), so that none is
  // still at work on an output being closed.
  m_pDeliveries->StopAll();
  int nClosed = 0;
  for (qsizetype nPosition = m_pOutputs->GetStartPosition(); nPosition >= 0;) {
    if (m_pOutputs->GetNext(nPosition)->Close() >= 0)
      ++nClosed;
  }
  return nClosed;
}

int CWevoDoc::WriteOutput(const QString& strOutputName, const char* pData, quint32 nLength)
{
  // A running delivery takes the data in place of a direct write. Without one the output is
  // written at once, and an unknown name gives -1.
  if (COutputDelivery* pDelivery = m_pDeliveries->Find(strOutputName))
    return pDelivery->Submit(pData, nLength);
  COutput* pOutput = FindOutput(strOutputName);
  return pOutput ? pOutput->Write(pData, nLength) : -1;
}

void CWevoDoc::PollScale(int nAddress)
{
  CScale* pScale = GetScale(nAddress);
  if (m_bClosing || !pScale)
    return;
  // Three separate requests, each completing on its own in OnLineNotification: the printout feeds
  // the measurements, status and limits refresh the views.
  m_pLine->QueuePrintoutQuery(nAddress, pScale);
  m_pLine->QueueStatusQuery(nAddress, pScale);
  m_pLine->QueueLimitsQuery(nAddress, pScale);
}

int CWevoDoc::SendScaleCommand(int nAddress, const QString& strCommand)
{
  if (!m_pLine->IsOnline())
    return 0;
  return m_pLine->QueueCommand(nAddress, strCommand);
}

int CWevoDoc::SendLimits(int nAddress, const CWeightValue& over, const CWeightValue& under,
                         const CWeightValue& tare)
{
  CScale* pScale = GetScale(nAddress);
  if (!pScale)
    return 0;
  return m_pLine->QueueSetLimits(nAddress, pScale, over, under, tare);
}

// Offers strText for editing in the dialog and queues what the user confirms. Returns 1 after OK,
// whatever QueueCommand returns, and 0 when off-line, cancelled or without dialogs.
int CWevoDoc::SendDirectCommand(const QString& strText)
{
  if (!m_pLine->IsOnline()) {
    if (m_pPrompt)
      m_pPrompt->MessageBox(CoreString(IDS_LINE_NOT_ONLINE), PROMPT_ICON_STOP, PROMPT_BUTTONS_OK);
    return 0;
  }
  qsizetype nStart = 0;
  // Leading white space goes first, then ESC characters, then trailing white space: space, ESC,
  // "P", CR, LF becomes "P". White space that follows the ESC is kept.
  while (nStart < strText.size() && strText.at(nStart).isSpace())
    ++nStart;
  while (nStart < strText.size() && strText.at(nStart) == QChar(27))
    ++nStart;
  qsizetype nEnd = strText.size();
  while (nEnd > nStart && strText.at(nEnd - 1).isSpace())
    --nEnd;
  // When nothing is left, the command of the previous call stays and is offered again.
  if (nEnd > nStart)
    m_strDirectCommand = strText.mid(nStart, nEnd - nStart);
  // The dialog edits both members in place, so its text and address are there as the starting
  // values next time.
  if (!m_pDialogs || !m_pDialogs->RunDirectCommand(m_strDirectCommand, m_nDirectAddress))
    return 0;
  m_pLine->QueueCommand(m_nDirectAddress, m_strDirectCommand);
  return 1;
}

void CWevoDoc::FeedReading(int nAddress, const CWeightValue& gross, const CWeightValue& tare,
                           const CWeightValue& net)
{
  // Noted once per record, before the loop, so a document without measurements still counts it.
  m_pHealth->NoteRecord(nAddress, QDateTime::currentDateTime());
  CReadingExtra extra;
  for (qsizetype nPosition = m_pMeasurements->GetStartPosition(); nPosition >= 0;) {
    CMeasurement* pMeasurement = m_pMeasurements->GetNext(nPosition);
    // OnReading takes net before tare, while this method takes tare before net. All three are
    // CWeightValue, so a swapped pair would compile unnoticed.
    pMeasurement->OnReading(nAddress, GetScaleName(nAddress), gross, net, tare, &extra);
  }
}

void CWevoDoc::OnTimer(int nTimerId)
{
  if (nTimerId == DOC_TIMER_LISTEN)
    m_pLine->QueueListen();
}

void CWevoDoc::OnLineNotification(int nId, std::unique_ptr<CLineRequest> pRequest)
{
  // Once closing has begun, replies are dropped here, and the request is freed with its pointer on
  // return.
  if (m_bClosing || !pRequest)
    return;
  // Bytes of no exchange are traffic like what listening hears.
  if (pRequest->m_bLate && pRequest->m_nType != LINE_REQ_LISTEN) {
    OnLateReply(*pRequest);
    return;
  }
  // Every exchange that carries a record reports on it, a failed set-limits read among them.
  const qint32 bCommErrorBefore = pRequest->m_pScale ? pRequest->m_pScale->m_bCommError : 0;
  // Must follow the reading of bCommErrorBefore, because applying may overwrite the record's error
  // flag and the notifier needs the old value too. It must also precede UpdateAllViews, since the
  // views re-read the record.
  pRequest->ApplyToScale();
  m_pStateNotifier->OnRequestApplied(*pRequest, bCommErrorBefore);
  OnExchangeDone(*pRequest);
  // The id is DOC_NOTIFY_BASE plus the request type; other ids have had their record updated above
  // and need nothing more.
  switch (nId) {
  case DOC_NOTIFY_BASE + LINE_REQ_COMMAND:
    if (m_pTerminal) {
      // The frame is shown with its line end ahead of the reply. Latin-1 turns each byte into one
      // character, so no byte is lost on the way to the terminal.
      m_pTerminal->AppendTraffic(QString::fromLatin1(pRequest->m_strFrame + "\r\n"));
      m_pTerminal->AppendTraffic(QString::fromLatin1(pRequest->m_strReply));
    }
    break;
  case DOC_NOTIFY_BASE + LINE_REQ_STATUS:
  case DOC_NOTIFY_BASE + LINE_REQ_LIMITS:
    // The request type serves as the hint unchanged, so the two types have to equal
    // DOC_HINT_STATUS (67) and DOC_HINT_LIMITS (68). The request dies when this method returns, so
    // a view must not keep the pointer.
    UpdateAllViews(pRequest->m_nType, pRequest.get());
    break;
  case DOC_NOTIFY_BASE + LINE_REQ_PRINTOUT:
    // One reply can hold several printouts, and each is fed as a reading of its own.
    for (const CPrintoutRecord& record : DecodePrintout(pRequest->m_strReply))
      FeedReading(pRequest->m_nAddress, record.m_gross, record.m_tare, record.m_net);
    break;
  case DOC_NOTIFY_BASE + LINE_REQ_LISTEN:
    if (m_pTerminal)
      m_pTerminal->AppendTraffic(QString::fromLatin1(pRequest->m_strReply));
    break;
  default:
    break;
  }
}

void CWevoDoc::OnLineNotice(int nKind, const QString& strText)
{
  // A notice of a line closed since tells nothing about the line as it is.
  if (m_bClosing || !m_pLine->IsOnline())
    return;
  const QDateTime now = QDateTime::currentDateTime();
  SetHealthPort();
  // Lost and reopened have to alternate: from on-line, a first loss is reported, a second one is
  // ignored, and a reopening counts only after a loss. An ignored notice reaches neither the
  // terminal nor LineReport.
  const int nState = m_pHealth->GetLineState();
  QString strReport;
  if (nKind == LINE_NOTICE_LOST) {
    if (nState != LINE_HEALTH_ONLINE)
      return;
    strReport = CEventTexts::LineLost(m_pHealth->GetPortText());
    m_pHealth->SetLineState(LINE_HEALTH_LOST, now);
  } else if (nKind == LINE_NOTICE_REOPENED) {
    if (nState != LINE_HEALTH_LOST)
      return;
    strReport = CEventTexts::LineReopened(m_pHealth->GetPortText());
    m_pHealth->SetLineState(LINE_HEALTH_ONLINE, now);
  } else if (nKind == LINE_NOTICE_CONFIRMED) {
    strReport = CEventTexts::LineConfirmed(strText);
    m_pHealth->NoteConfirmed(strText, now);
  } else {
    // Any kind other than the three tested above is handled as a refusal.
    strReport = CEventTexts::LineRefused(strText);
    m_pHealth->NoteRefused(strText, now);
  }
  if (m_pTerminal)
    m_pTerminal->AppendTraffic(strReport + QStringLiteral("\r\n"));
  emit LineReport(nKind, strReport);
}

void CWevoDoc::OnExchangeDone(const CLineRequest& request)
{
  if (!request.m_pScale)
    return;
  // A reply that neither sets nor clears the error (a printout query, a set-limits) tells only when
  // something came back: an empty printout reply is the normal answer of an idle indicator.
  int nOutcome = EXCHANGE_EMPTY;
  // 1 means failed; 0 means answered even with an empty reply. For any other value the reply
  // decides: bytes count as answered, none leaves EXCHANGE_EMPTY.
  if (request.GetCommErrorUpdate() == 1)
    nOutcome = EXCHANGE_FAILED;
  else if (request.GetCommErrorUpdate() == 0 || !request.m_strReply.isEmpty())
    nOutcome = EXCHANGE_ANSWERED;
  m_pHealth->NoteExchange(request.m_nAddress, nOutcome, QDateTime::currentDateTime());
}

void CWevoDoc::OnLateReply(const CLineRequest& request)
{
  // This path skips ApplyToScale, so the record's lamps, limits and error flag stay as the last
  // timely reply left them.
  const QString strText = CEventTexts::LateReply(request.m_nAddress);
  m_pHealth->NoteLateReply(request.m_nAddress, QDateTime::currentDateTime());
  if (m_pTerminal) {
    m_pTerminal->AppendTraffic(strText + QStringLiteral("\r\n"));
    m_pTerminal->AppendTraffic(QString::fromLatin1(request.m_strReply));
  }
  emit LateReply(request.m_nAddress, request.m_nType, strText);
  // A printout is a weighing that happened, so it still reaches its own indicator's measurements; a
  // late status or limits reply is out of date and is dropped.
  if (request.m_nType == LINE_REQ_PRINTOUT) {
    for (const CPrintoutRecord& record : DecodePrintout(request.m_strReply))
      FeedReading(request.m_nAddress, record.m_gross, record.m_tare, record.m_net);
  }
}

int CWevoDoc::ShowScaleDisplay(int nAddress, bool bShow)
{
  CScale* pScale = GetScale(nAddress);
  if (!pScale)
    return 0;
  // The flag below changes even when no view exists; SyncScaleViews applies it when it makes the
  // view.
  if (pScale->m_pView)
    pScale->m_pView->ShowFrame(bShow);
  if (bShow)
    pScale->m_nFlags |= SCALE_SHOW_DISPLAY;
  else
    pScale->m_nFlags &= ~SCALE_SHOW_DISPLAY;
  return 1;
}

int CWevoDoc::CreateScaleView(int nAddress)
{
  CScale* pScale = GetScale(nAddress);
  if (!pScale || !m_pViewFactory)
    return 0;
  std::unique_ptr<CScaleView> pView(m_pViewFactory->CreateScaleView(this));
  // The record lets go of the old view before that view is destroyed. This happens even when the
  // factory returned null, so a failed call leaves the address without any view.
  pScale->m_pView = nullptr;
  m_views[nAddress - 1].reset();
  if (!pView)
    return 0;
  // Binding polls at once and leaves the view off-line; SetViewsOnline has to start its timer.
  pView->SetScaleAddress(nAddress);
  pScale->m_pView = pView.get();
  if (!pScale->m_ptFrame.isNull())
    pView->MoveFrame(pScale->m_ptFrame);
  m_views[nAddress - 1] = std::move(pView);
  return 1;
}

void CWevoDoc::CloseScaleView(int nAddress)
{
  CScale* pScale = GetScale(nAddress);
  if (!pScale)
    return;
  // All views get the hint, with the address telling them whose view goes. It is sent while that
  // view still exists, and the record's pointer is cleared before the view is destroyed.
  UpdateAllViews(DOC_HINT_CLOSE_VIEW, &nAddress);
  pScale->m_pView = nullptr;
  m_views[nAddress - 1].reset();
}

bool CWevoDoc::MoveScaleView(int nOld, int nNew)
{
  CScale* pOld = GetScale(nOld);
  CScale* pNew = GetScale(nNew);
  if (!pOld || !pNew || nOld == nNew)
    return false;
  // A view already at the target is closed with its hint first; overwriting the slot alone would
  // destroy it without telling the others.
  if (m_views[nNew - 1])
    CloseScaleView(nNew);
  // The view moves with its ownership, so that no record ever points at a view another address
  // owns and may destroy.
  m_views[nNew - 1] = std::move(m_views[nOld - 1]);
  // The record pointer follows the owner: moving 5 to 8 takes m_views[4] to m_views[7] and record
  // 5's pointer to record 8. Name, flags and the rest of the records are not moved here.
  pNew->m_pView = pOld->m_pView;
  pOld->m_pView = nullptr;
  if (pNew->m_pView)
    pNew->m_pView->SetScaleAddress(nNew);
  // Also true when the old address had no view to move.
  return true;
}

// Brings the views in line with the records: a configured address gets a view, a freed one loses
// it. It can be run again, since an existing view is kept and only shown, hidden or retitled.
void CWevoDoc::SyncScaleViews()
{
  QMap<int, QString> indicators;
  for (int nAddress = DOC_FIRST_ADDRESS; nAddress <= DOC_LAST_ADDRESS; ++nAddress) {
    CScale* pScale = GetScale(nAddress);
    if (pScale->m_nFlags & SCALE_CONFIGURED)
      indicators.insert(nAddress, pScale->m_strName);
  }
  SetHealthPort();
  // The complete set is passed on, built in a pass of its own before any view is made, because a
  // new view polls as soon as it is bound.
  m_pHealth->SetIndicators(indicators, QDateTime::currentDateTime());
  for (int nAddress = DOC_FIRST_ADDRESS; nAddress <= DOC_LAST_ADDRESS; ++nAddress) {
    CScale* pScale = GetScale(nAddress);
    if (pScale->m_nFlags & SCALE_CONFIGURED) {
      // On success CreateScaleView has set m_pView, which is why it can be used unchecked below;
      // an address whose view cannot be made is skipped and tried again at the next call.
      if (!pScale->m_pView && !CreateScaleView(nAddress))
        continue;
      const bool bShow = pScale->m_nFlags & SCALE_SHOW_DISPLAY;
      pScale->m_pView->ShowFrame(bShow);
      if (bShow)
        pScale->m_pView->UpdateFrameTitle();
    } else if (pScale->m_pView) {
      CloseScaleView(nAddress);
    }
  }
}

void CWevoDoc::SetViewsOnline(bool bOnline)
{
  for (int nAddress = DOC_FIRST_ADDRESS; nAddress <= DOC_LAST_ADDRESS; ++nAddress) {
    CScale* pScale = GetScale(nAddress);
    if ((pScale->m_nFlags & SCALE_CONFIGURED) && pScale->m_pView)
      pScale->m_pView->SetOnline(bOnline);
  }
  // The port text is refreshed before the state, because the settings may have changed the port
  // since the last call. Both are set even when no view exists.
  SetHealthPort();
  m_pHealth->SetLineState(bOnline ? LINE_HEALTH_ONLINE : LINE_HEALTH_OFFLINE, QDateTime::currentDateTime());
}

void CWevoDoc::SetHealthPort()
{
  m_pHealth->SetPort(
      CEventTexts::PortText(m_pLine->GetPortName(), m_pLine->GetBaudRate(), m_pLine->GetParity()));
}

void CWevoDoc::UpdateAllViews(int nHint, const void* pObject)
{
  // CloseScaleView resets its slot only after this loop has ended, and views do not destroy
  // themselves in OnUpdate, so m_views stays unchanged during the walk.
  for (const auto& pView : m_views) {
    if (pView)
      pView->OnUpdate(nHint, pObject);
  }
}

void CWevoDoc::StartDocumentTimer()
{
  m_pSink = std::make_unique<CPollingTimerSink>(this);
  m_pSink->StartTimer(DOC_TIMER_LISTEN, DOC_TIMER_LISTEN_MS);
  // A non-zero value tells OnCloseDocument that there is a timer to stop.
  m_nTimerId = DOC_TIMER_LISTEN;
  m_pLine->SetNotifyWnd(m_pSink.get());
}

void CWevoDoc::NoteDetection(int nFound)
{
  // nFound limits the list to this scan's finds; marks left from an earlier scan further up the
  // table stay out of the log.
  m_pEvents->Add(EVENT_DETECTION, 0, CEventTexts::DetectionResult(m_pScales->GetDetected(nFound)));
}

int CWevoDoc::OnSettings()
{
  if (!m_pDialogs)
    return DOC_SETTINGS_CANCELLED;
  CSerialPageValues values;
  values.m_strPortName = m_pLine->GetPortName();
  values.m_nBaudRate = m_pLine->GetBaudRate();
  values.m_nParity = m_pLine->GetParity();
  values.m_nReplyTimeout = m_pLine->GetReplyTimeout();
  values.m_nEolDelay = m_pLine->GetEolDelay();
  values.m_bGoOnline = m_pLine->IsOnline();
  // Remembered now, because ClosePort below makes IsOnline useless for telling whether a cancel
  // has to bring the line back.
  const bool bWasOnline = m_pLine->IsOnline();
  const CSerialPageValues before = values;
  // The line is off-line here, so no setter reopens the port.
  const auto fnWriteLine = [this](const CSerialPageValues& page) {
    m_pLine->SetPortName(page.m_strPortName);
    m_pLine->SetBaudRate(page.m_nBaudRate);
    m_pLine->SetParity(page.m_nParity);
    m_pLine->SetReplyTimeout(page.m_nReplyTimeout);
    m_pLine->SetEolDelay(page.m_nEolDelay);
  };

  // First of all, so that the views' poll timers stop queuing requests while the last exchange
  // finishes.
  SetViewsOnline(false);
  // The outputs stay open until the exchange in flight has handed its printout over.
  FinishLineWork();
  CloseOutputs();
  m_pLine->ClosePort();

  bool bAccepted = m_pDialogs->RunSettingsSheet(this, values);
  while (bAccepted) {
    // Written in each round, because the user may have changed the values after a failed attempt.
    // The loop ends when off-line was chosen or the port opened.
    fnWriteLine(values);
    if (!values.m_bGoOnline || m_pLine->OpenPort())
      break;
    SetHealthPort();
    m_pHealth->NoteRefused(m_pLine->GetPortErrorText(), QDateTime::currentDateTime());
    // The path and the system's reason go under the message, so the user knows what to mend.
    QString strMessage = CoreString(IDS_ERROR_INIT_PORT_RETRY);
    if (!m_pLine->GetPortErrorText().isEmpty())
      strMessage += QLatin1Char('\n') + m_pLine->GetPortErrorText();
    const int nAnswer = m_pPrompt ? m_pPrompt->MessageBox(strMessage, PROMPT_ICON_STOP, PROMPT_BUTTONS_YES_NO)
                                  : PROMPT_ANSWER_NO;
    // Answering No keeps bAccepted true: the new settings stay and the document goes on off-line.
    // Without a prompt the same answer is assumed, which keeps the loop from running for ever.
    if (nAnswer != PROMPT_ANSWER_YES)
      break;
    bAccepted = m_pDialogs->RunSettingsSheet(this, values);
  }

  if (!bAccepted) {
    // Cancelled, also in a Retry: the document runs as before the command, on its old line
    // settings; an off-line document keeps its outputs closed.
    fnWriteLine(before);
    if (bWasOnline) {
      m_pLine->OpenPort();
      SetViewsOnline(true);
      OpenOutputs();
    }
    return DOC_SETTINGS_CANCELLED;
  }
  // Before SetViewsOnline, which reaches only existing views: an indicator configured in the sheet
  // needs its view first.
  SyncScaleViews();
  if (m_pLine->IsOnline()) {
    SetViewsOnline(true);
    OpenOutputs();
  }
  m_pEvents->Add(EVENT_SETTINGS, 0, CEventTexts::SettingsApplied(m_pHealth->GetLineText()));
  m_pLine->ClearQueue();
  // The document's flag is only raised here; with nothing changed in the three parts it stays as
  // it was.
  if (m_pScales->IsModified() || m_pOutputs->IsModified() || m_pMeasurements->IsModified())
    SetModifiedFlag(true);
  return DOC_SETTINGS_ACCEPTED;
}

bool CWevoDoc::OnNewDocument()
{
  m_nTimerId = 0;
  // The sink has to be in place before OnSettings opens the port, so that the line has a receiver
  // for its first completions.
  StartDocumentTimer();
  return OnSettings() == DOC_SETTINGS_ACCEPTED;
}

void CWevoDoc::FinishLineWork()
{
  // The order matters: finishing the exchange lets its completion be posted, and the drain then
  // delivers it before the caller closes the port or the outputs.
  m_pLine->FinishExchange();
  if (m_pSink)
    m_pSink->DrainNotifications();
}

void CWevoDoc::OnCloseDocument()
{
  // The timer id and the sink are both checked, so a second call, such as the destructor's after
  // an explicit close, passes over what is already gone.
  if (m_nTimerId != 0) {
    m_pSink->KillTimer();
    m_nTimerId = 0;
  }
  // Still open for what the line hands over last; closing from here on.
  FinishLineWork();
  m_bClosing = true;
  m_pLine->ClosePort();
  if (m_pSink) {
    // m_bClosing is set by now, so this second drain only takes the remaining events off the sink;
    // the document ignores their content.
    m_pSink->DrainNotifications();
    // The line must forget the sink before it is destroyed, or it would keep a dangling receiver.
    m_pLine->SetNotifyWnd(nullptr);
    m_pSink.reset();
  }
  // After the drain, so that the records it handed on reach a working output before the end.
  m_pDeliveries->StopAll();
  m_pHealth->SetLineState(LINE_HEALTH_OFFLINE, QDateTime::currentDateTime());
  for (int nAddress = DOC_FIRST_ADDRESS; nAddress <= DOC_LAST_ADDRESS; ++nAddress) {
    // Cleared before the view is destroyed, as in CloseScaleView, but without the hint, since all
    // views go.
    GetScale(nAddress)->m_pView = nullptr;
    m_views[nAddress - 1].reset();
  }
}

void CWevoDoc::SetModifiedFlag(bool bModified)
{
  // ModifiedChanged reports changes only: setting true twice emits it once.
  if (m_bModified == bModified)
    return;
  m_bModified = bModified;
  emit ModifiedChanged(bModified);
}
