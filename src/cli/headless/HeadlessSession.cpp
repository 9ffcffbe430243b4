/*
 * Runs one document without a desktop. Open puts the substitute prompt, view factory and terminal
 * in place before loading, then brings up port, views and outputs, and last attaches the display
 * windows, the reading tap and the event forwarding. Close does its work only in the open state,
 * so the destructor can call it after an explicit Close.
 */
#include "cli/headless/HeadlessSession.h"

#include "cli/Console.h"
#include "cli/commands/CliCommand.h"
#include "cli/headless/HeadlessDisplayWindow.h"
#include "cli/run/ReadingTap.h"
#include "cli/setup/SetupFile.h"
#include "core/doc/MissingOutputs.h"
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/health/EventLog.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/DisplayOutput.h"
#include "core/output/OutputDelivery.h"
#include "core/output/OutputMap.h"

// m_quiet stands in for a null observer, so no call needs a null test. The factory and the
// terminal are built from m_pObserver, which must therefore stay declared before them.
CHeadlessSession::CHeadlessSession(CRunObserver* pObserver, QObject* pParent)
    : QObject(pParent), m_pObserver(pObserver ? pObserver : &m_quiet), m_viewFactory(m_pObserver),
      m_terminal(m_pObserver)
{
}

CHeadlessSession::~CHeadlessSession()
{
  Close();
}

int CHeadlessSession::Open(const QString& strPath, LineTiming eTiming)
{
  m_pDoc = std::make_unique<CWevoDoc>(CMeasLeaderRegistry::DefaultSearchPatterns());
  m_pDoc->SetPrompt(&m_prompt);
  m_pDoc->SetScaleViewFactory(&m_viewFactory);
  m_pDoc->SetTerminalView(&m_terminal);
  connect(m_pDoc.get(), &CWevoDoc::LateReply, this, [this](int nAddress, int nType, const QString& strText) {
    m_pObserver->OnLateReply(nAddress, nType, strText);
  });
  connect(m_pDoc.get(), &CWevoDoc::OutputReport, this,
          [this](int nKind, const QString& strOutput, qsizetype nRecords, const QString& strText) {
            if (nKind == OUTPUT_REPORT_LOST)
              m_nLost += nRecords;
            m_pObserver->OnOutputReport(nKind, strOutput, nRecords, strText);
          });

  // If loading raises the count, say from 0 to 1, a message is already on stderr and no second one
  // is printed.
  const int nPromptsBefore = m_prompt.GetCount();
  if (!m_pDoc->OnOpenDocument(strPath)) {
    // An unknown leader has been reported by the document itself.
    if (m_prompt.GetCount() == nPromptsBefore)
      CConsole::ErrLine(
          CSetupFile::DescribeLoadError(m_pDoc->GetLoadError(), strPath, m_pDoc->GetLoadDetail()));
    m_pDoc.reset();
    return CLI_EXIT_FAILED;
  }
  for (const QString& strWarning : CMissingOutputs::Warnings(*m_pDoc))
    CConsole::ErrLine(strWarning);

  CIndicatorLine& line = m_pDoc->GetLine();
  line.SetTiming(eTiming);
  // A line that is already on-line after loading skips this block, so nothing is opened twice
  // here.
  if (!line.IsOnline()) {
    if (!line.OpenPort()) {
      CCliCommand::PortFailure(line.GetPortErrorText());
      m_pDoc->OnCloseDocument();
      m_pDoc.reset();
      return CLI_EXIT_FAILED;
    }
    m_pDoc->SetViewsOnline(true);
    m_pDoc->OpenOutputs();
  }
  AttachDisplayWindows();
  if (m_pObserver != &m_quiet)
    AddReadingTap();
  // The run's lines are the document's event log, as the desktop's Events window shows it. A port
  // refused while opening has been told as the run's failure instead.
  connect(&m_pDoc->GetEvents(), &CEventLog::Added, this,
          [this](const CEventEntry& entry) { m_pObserver->OnEvent(entry); });
  // Set only on full success: after a failed Open the state is unchanged and Close has nothing to
  // do.
  m_nState = STATE_OPEN;
  return CLI_EXIT_OK;
}

void CHeadlessSession::Close()
{
  if (m_nState != STATE_OPEN)
    return;
  emit Closing();
  m_pDoc->OnCloseDocument();
  // The tap is removed while the document still exists. A result of 0 means that it was not filed
  // under its name, so it is deleted here instead.
  if (m_pTap && m_pDoc->GetMeasurements().Remove(m_strTapName) == 0)
    delete m_pTap;
  m_pTap = nullptr;
  m_pDoc.reset();
  m_nState = STATE_CLOSED;
  emit Closed();
}

int CHeadlessSession::GetIndicatorCount() const
{
  if (!m_pDoc)
    return 0;
  int nCount = 0;
  for (int nAddress = m_pDoc->GetFirstAddress(); nAddress <= m_pDoc->GetLastAddress(); ++nAddress)
    nCount += (m_pDoc->GetScale(nAddress)->m_nFlags & SCALE_CONFIGURED) ? 1 : 0;
  return nCount;
}

void CHeadlessSession::AttachDisplayWindows()
{
  COutputMap& outputs = m_pDoc->GetOutputs();
  // GetNext moves nPosition on by itself, which is why the loop has no step; a negative position
  // ends it.
  for (qsizetype nPosition = outputs.GetStartPosition(); nPosition >= 0;) {
    QString strName;
    COutput* pOutput = outputs.GetNext(nPosition, &strName);
    if (pOutput->GetType() == OUTPUT_TYPE_DISPLAY)
      static_cast<CDisplayOutput*>(pOutput)->SetWindow(
          std::make_unique<CHeadlessDisplayWindow>(strName, m_pObserver));
  }
}

void CHeadlessSession::AddReadingTap()
{
  CMeasurementMap& measurements = m_pDoc->GetMeasurements();
  // A name no measurement of the set-up has, so that adding the tap replaces none of them.
  m_strTapName = QStringLiteral("wevo-cli reading events");
  // With the plain name taken, the suffixes 2, 3 and so on are tried. The name found is kept
  // because Close removes the tap by it.
  for (int n = 2; measurements.Find(m_strTapName); ++n)
    m_strTapName = QStringLiteral("wevo-cli reading events %1").arg(n);
  m_pTap = new CReadingTap(&m_pDoc->GetHost(), m_pObserver);
  m_pTap->m_strName = m_strTapName;
  measurements.Add(m_pTap);
}
