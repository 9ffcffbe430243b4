/*
 * Creates documents together with their terminal windows, saves them and tears them down again. A
 * pair is held as an entry in m_entries: CreateEntry wires it up, a new or load step on the
 * document follows, and only when that succeeds does ShowTerminal put the window into the area.
 * DestroyEntry is the one way out, for a failed load as well as a normal close. Closing first goes
 * through SaveModified, except in CloseAllKeepingChanges, which writes recovery copies instead.
 * The main frame and the status bar learn of changes through signals.
 */
#include "gui/app/TerminalTemplate.h"

#include "core/doc/ArchiveException.h"
#include "core/doc/MissingOutputs.h"
#include "core/doc/Prompt.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/output/OutputDeliveries.h"
#include "gui/app/GuiStrings.h"
#include "gui/line/TerminalFrame.h"
#include "gui/line/TerminalView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>

// Entries are held by unique_ptr, so a CEntry pointer stays valid while m_entries grows or other
// entries are erased.
struct CTerminalTemplate::CEntry
{
  std::unique_ptr<CWevoDoc> m_pDoc;
  // Not a smart pointer: DestroyEntry deletes the frame by hand, because it has to go before the
  // document it shows.
  CTerminalFrame* m_pFrame = nullptr;
  QString m_strTitle;
};

CTerminalTemplate::CTerminalTemplate(QMdiArea* pArea, CPrompt* pPrompt, CDocDialogs* pDialogs,
                                     CScaleViewFactory* pViews, QStringList pluginPatterns, QObject* pParent)
    : QObject(pParent), m_pArea(pArea), m_pPrompt(pPrompt), m_pDialogs(pDialogs), m_pViews(pViews),
      m_pluginPatterns(std::move(pluginPatterns))
{
}

CTerminalTemplate::~CTerminalTemplate()
{
  // DestroyEntry erases from m_entries, so the loop takes the last entry until none is left
  // instead of iterating. Leaving it to the vector's own destructor would skip OnCloseDocument and
  // the deletion of the frames.
  while (!m_entries.empty())
    DestroyEntry(m_entries.back().get());
}

CTerminalTemplate::CEntry* CTerminalTemplate::CreateEntry()
{
  auto pEntry = std::make_unique<CEntry>();
  pEntry->m_pDoc = std::make_unique<CWevoDoc>(m_pluginPatterns);
  CWevoDoc* pDoc = pEntry->m_pDoc.get();
  // The line timing is chosen per machine, never stored with the set-up.
  pDoc->GetLine().SetTiming(ReadLineTiming());
  pDoc->SetPrompt(m_pPrompt);
  pDoc->SetDialogs(m_pDialogs);
  pDoc->SetScaleViewFactory(m_pViews);
  // The terminal exists before the line opens, so it shows the first traffic too.
  pEntry->m_pFrame = new CTerminalFrame(pDoc);
  pDoc->SetTerminalView(pEntry->m_pFrame->GetView());
  // An output that fails or works again is told in the terminal, where the traffic is, and in
  // the status bar.
  connect(
      pDoc, &CWevoDoc::OutputReport, this,
      [this, pView = pEntry->m_pFrame->GetView()](int, const QString&, qsizetype, const QString& strText) {
        pView->AppendTraffic(strText + QStringLiteral("\r\n"));
        emit StatusReport(strText);
      });
  // The document writes the line's reports in the terminal itself; the status bar tells them too.
  connect(pDoc, &CWevoDoc::LineReport, this,
          [this](int, const QString& strText) { emit StatusReport(strText); });
  // Queued: the frame is destroyed with its document, never inside its own close event.
  connect(
      pEntry->m_pFrame, &CTerminalFrame::CloseRequested, this,
      [this](CWevoDoc* pClosing) { CloseDocument(pClosing); }, Qt::QueuedConnection);
  m_entries.push_back(std::move(pEntry));
  // pEntry is empty after the move, so the entry is reached through the vector.
  return m_entries.back().get();
}

// Only compares addresses and never dereferences pDoc, so a queued close request for a document
// that has already gone finds nothing and CloseDocument returns false.
CTerminalTemplate::CEntry* CTerminalTemplate::FindEntry(const CWevoDoc* pDoc) const
{
  for (const auto& pEntry : m_entries)
    if (pEntry->m_pDoc.get() == pDoc)
      return pEntry.get();
  return nullptr;
}

// Called only after the document was made or loaded, so one that was cancelled or failed never
// appears in the window area and DocumentsChanged isn't emitted for it.
void CTerminalTemplate::ShowTerminal(CEntry* pEntry)
{
  m_pArea->addSubWindow(pEntry->m_pFrame);
  pEntry->m_pFrame->showMinimized();
  m_pArea->setActiveSubWindow(pEntry->m_pFrame);
  emit DocumentsChanged();
}

void CTerminalTemplate::DestroyEntry(CEntry* pEntry)
{
  // The line finishes and its completions are handed on while the terminal still shows them.
  pEntry->m_pDoc->OnCloseDocument();
  // The document must let go of the view before the frame is deleted on the next line, as it still
  // exists until its entry is erased.
  pEntry->m_pDoc->SetTerminalView(nullptr);
  delete pEntry->m_pFrame;
  // Destroys the document with its entry; pEntry dangles from here on, so callers read what they
  // need from it beforehand.
  std::erase_if(m_entries, [pEntry](const auto& p) { return p.get() == pEntry; });
}

// Emits nothing itself; callers follow it with DocumentsChanged once the document is shown or
// saved.
void CTerminalTemplate::SetTitle(CEntry* pEntry, const QString& strTitle)
{
  pEntry->m_strTitle = strTitle;
  pEntry->m_pFrame->SetDocTitle(strTitle);
}

CWevoDoc* CTerminalTemplate::NewDocument()
{
  CEntry* pEntry = CreateEntry();
  // The number is provisional: the counter rises only after OnNewDocument succeeds. With a count
  // of 1 the title ends in 2, and if the user cancels, the next attempt gets 2 again. Closing a
  // document doesn't lower the counter.
  SetTitle(pEntry, GuiString(IDS_DOC_DEFAULT_NAME) + QString::number(m_nUntitledCount + 1));
  if (!pEntry->m_pDoc->OnNewDocument()) {
    DestroyEntry(pEntry);
    return nullptr;
  }
  ++m_nUntitledCount;
  ShowTerminal(pEntry);
  return pEntry->m_pDoc.get();
}

CWevoDoc* CTerminalTemplate::OpenDocumentFile(const QString& strPath)
{
  // The canonical path resolves links and relative parts, so one file reached by two spellings is
  // opened once. It is empty for a file that doesn't exist, and for an untitled document too;
  // without the isEmpty test below, a missing file would match an untitled document.
  const QString strCanonical = QFileInfo(strPath).canonicalFilePath();
  for (const auto& pEntry : m_entries) {
    if (!strCanonical.isEmpty() &&
        QFileInfo(pEntry->m_pDoc->GetPathName()).canonicalFilePath() == strCanonical) {
      m_pArea->setActiveSubWindow(pEntry->m_pFrame);
      return pEntry->m_pDoc.get();
    }
  }
  CEntry* pEntry = CreateEntry();
  SetTitle(pEntry, QFileInfo(strPath).fileName());
  if (!pEntry->m_pDoc->OnOpenDocument(strPath)) {
    // The reason is held by the document, so the text is built before DestroyEntry.
    const QString strError = DescribeLoadError(*pEntry->m_pDoc, strPath);
    DestroyEntry(pEntry);
    if (m_pPrompt)
      m_pPrompt->MessageBox(strError, PROMPT_ICON_WARNING, PROMPT_BUTTONS_OK);
    return nullptr;
  }
  ShowTerminal(pEntry);
  // Where the traffic is and in the status bar, as the outputs' reports are.
  for (const QString& strWarning : CMissingOutputs::Warnings(*pEntry->m_pDoc)) {
    pEntry->m_pFrame->GetView()->AppendTraffic(strWarning + QStringLiteral("\r\n"));
    emit StatusReport(strWarning);
  }
  emit FileUsed(pEntry->m_pDoc->GetPathName());
  return pEntry->m_pDoc.get();
}

QString CTerminalTemplate::DescribeLoadError(const CWevoDoc& doc, const QString& strPath) const
{
  const QString strNative = QFileInfo(strPath).absoluteFilePath();
  if (doc.GetLoadError() == DOC_LOAD_ERROR_FILE) {
    // Opened again only to obtain the system's reason for the message; nothing is read from it.
    QFile file(strPath);
    file.open(QIODevice::ReadOnly);
    return GuiString(IDS_FAILED_TO_OPEN_DOC) +
           QStringLiteral("\n\n%1: %2").arg(strNative, file.errorString());
  }
  const QString strDetail = doc.GetLoadDetail();
  return GuiString(IDS_INVALID_FORMAT) + QStringLiteral("\n\n") + strNative +
         (strDetail.isEmpty() ? QString() : QStringLiteral(": ") + strDetail);
}

void CTerminalTemplate::ReportSaveError(const CWevoDoc& doc, const QString& strPath) const
{
  if (m_pPrompt)
    m_pPrompt->MessageBox(
        GuiString(IDS_FAILED_TO_SAVE_DOC) +
            QStringLiteral("\n\n%1: %2").arg(QFileInfo(strPath).absoluteFilePath(), doc.GetSaveError()),
        PROMPT_ICON_WARNING, PROMPT_BUTTONS_OK);
}

bool CTerminalTemplate::SaveDocument(CWevoDoc* pDoc)
{
  // An untitled document has no path to write to, so the result is that of Save As, including
  // false when the user cancels the chooser.
  if (pDoc->GetPathName().isEmpty())
    return SaveDocumentAs(pDoc);
  if (!pDoc->OnSaveDocument(pDoc->GetPathName())) {
    ReportSaveError(*pDoc, pDoc->GetPathName());
    return false;
  }
  emit FileUsed(pDoc->GetPathName());
  return true;
}

bool CTerminalTemplate::SaveDocumentAs(CWevoDoc* pDoc)
{
  CEntry* pEntry = FindEntry(pDoc);
  if (!pEntry || !m_chooser)
    return false;
  QString strPath = m_chooser(pEntry->m_strTitle);
  if (strPath.isEmpty())
    return false;
  // A bare name gets the extension: "plant" becomes "plant.rv3", while "plant.txt" is kept as
  // typed.
  if (QFileInfo(strPath).suffix().isEmpty())
    strPath += QStringLiteral(".rv3");
  if (!pDoc->OnSaveDocument(strPath)) {
    ReportSaveError(*pDoc, strPath);
    return false;
  }
  // The title changes only after the save succeeded; a failed one leaves the old title in place.
  SetTitle(pEntry, QFileInfo(strPath).fileName());
  emit DocumentsChanged();
  emit FileUsed(pDoc->GetPathName());
  return true;
}

bool CTerminalTemplate::SaveModified(CWevoDoc* pDoc)
{
  const CEntry* pEntry = FindEntry(pDoc);
  // With no prompt set there is nobody to ask, and the answer is true: the caller goes on and
  // unsaved changes are not written.
  if (!pEntry || !pDoc->IsModified() || !m_pPrompt)
    return true;
  switch (m_pPrompt->MessageBox(GuiString(IDS_ASK_TO_SAVE).arg(pEntry->m_strTitle), PROMPT_ICON_QUESTION,
                                PROMPT_BUTTONS_YES_NO_CANCEL)) {
  case PROMPT_ANSWER_YES:
    // A failed save, or a chooser cancelled for an untitled document, gives false and so keeps the
    // document open.
    return SaveDocument(pDoc);
  case PROMPT_ANSWER_NO:
    return true;
  // Cancel, like any answer other than yes or no, stops the close.
  default:
    return false;
  }
}

bool CTerminalTemplate::CloseDocument(CWevoDoc* pDoc)
{
  CEntry* pEntry = FindEntry(pDoc);
  if (!pEntry || !SaveModified(pDoc))
    return false;
  DestroyEntry(pEntry);
  emit DocumentsChanged();
  return true;
}

bool CTerminalTemplate::CloseAllDocuments()
{
  // All questions come before the first close, so cancelling at the third document leaves the
  // first two open, though changes already saved on the way stay saved.
  for (CWevoDoc* pDoc : GetDocuments())
    if (!SaveModified(pDoc))
      return false;
  while (!m_entries.empty())
    DestroyEntry(m_entries.back().get());
  emit DocumentsChanged();
  return true;
}

QString CTerminalTemplate::GetRecoveryPath(const CWevoDoc* pDoc) const
{
  const QString strPath = pDoc->GetPathName();
  // An untitled document goes into the folder that contains the spool directory: with a spool at
  // "/state/spool", "Scales1" gives "/state/Scales1.recovered.rv3".
  if (strPath.isEmpty())
    return QFileInfo(COutputDeliveries::GetSpoolDirectory()).path() + u'/' + GetTitle(pDoc) +
           QLatin1String(GUI_RECOVERY_SUFFIX);
  const QFileInfo file(strPath);
  // completeBaseName drops only the last suffix: "plant.v2.rv3" gives "plant.v2.recovered.rv3" in
  // the same folder.
  return file.dir().filePath(file.completeBaseName() + QLatin1String(GUI_RECOVERY_SUFFIX));
}

QStringList CTerminalTemplate::CloseAllKeepingChanges()
{
  // Nobody may be there to answer: the session ends, a service manager stops the program or
  // its terminal went away. The changes are kept where the user looks for the file, and the file
  // itself stays as the user last chose to save it.
  QStringList reports;
  for (CWevoDoc* pDoc : GetDocuments()) {
    if (!pDoc->IsModified())
      continue;
    const QString strTitle = GetTitle(pDoc);
    const QString strRecovery = GetRecoveryPath(pDoc);
    // The folder may not exist yet for an untitled document. The result isn't tested here; a
    // folder that can't be made shows up as a failed save below.
    QDir().mkpath(QFileInfo(strRecovery).path());
    if (pDoc->OnSaveDocument(strRecovery))
      reports << GuiString(IDS_RECOVERY_KEPT).arg(strTitle, strRecovery);
    else
      reports << GuiString(IDS_RECOVERY_FAILED).arg(strTitle, strRecovery, pDoc->GetSaveError());
  }
  // Documents close even when their copy could not be written; the report line is then what tells
  // the user.
  while (!m_entries.empty())
    DestroyEntry(m_entries.back().get());
  emit DocumentsChanged();
  return reports;
}

QList<CWevoDoc*> CTerminalTemplate::GetDocuments() const
{
  QList<CWevoDoc*> docs;
  for (const auto& pEntry : m_entries)
    docs << pEntry->m_pDoc.get();
  return docs;
}

QString CTerminalTemplate::GetTitle(const CWevoDoc* pDoc) const
{
  const CEntry* pEntry = FindEntry(pDoc);
  // A document that isn't in m_entries gives an empty title, not an error.
  return pEntry ? pEntry->m_strTitle : QString();
}

CTerminalFrame* CTerminalTemplate::GetTerminalFrame(const CWevoDoc* pDoc) const
{
  const CEntry* pEntry = FindEntry(pDoc);
  return pEntry ? pEntry->m_pFrame : nullptr;
}
