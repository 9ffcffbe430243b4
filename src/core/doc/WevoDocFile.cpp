// The document file: storing and loading the whole set-up through CArchive.
#include "core/CoreStrings.h"
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/doc/DurableFile.h"
#include "core/doc/PollingTimerSink.h"
#include "core/doc/RegularFile.h"
#include "core/doc/ScaleTable.h"
#include "core/doc/ScaleView.h"
#include "core/doc/WevoDoc.h"
#include "core/health/LineHealth.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/OutputMap.h"

#include <QFile>

QString CWevoDoc::DescribeTextTooLong(qint64 nLength)
{
  return CoreString(IDS_TEXT_TOO_LONG).arg(nLength).arg(ARCHIVE_MAX_TEXT);
}

// Refreshes m_ptFrame from the open windows just before a save. A record without a view keeps the
// position it already had.
void CWevoDoc::StoreDisplayPositions()
{
  for (int nAddress = DOC_FIRST_ADDRESS; nAddress <= DOC_LAST_ADDRESS; ++nAddress) {
    CScale* pScale = GetScale(nAddress);
    if (pScale->m_pView)
      pScale->m_ptFrame = pScale->m_pView->GetFramePosition();
  }
}

void CWevoDoc::Serialize(CArchive& ar)
{
  const QString strSignature = QString::fromLatin1(DOC_SIGNATURE);
  // Set before the first text passes through the archive, so the limit covers the signature as
  // well, in both directions.
  ar.SetMaxTextLength(ARCHIVE_MAX_TEXT);
  if (ar.IsStoring()) {
    StoreDisplayPositions();
    ar << strSignature;
  } else {
    QString strRead;
    ar >> strRead;
    // Checked before any member is loaded, so a file with another signature leaves the set-up
    // untouched.
    if (strRead != strSignature)
      throw CArchiveException(CArchiveException::badSchema, ar.GetFilePath());
  }
  // Loading and storing share this sequence, so the order of the four calls is the file format;
  // reordering them makes existing files unreadable.
  m_pLine->Serialize(ar);
  m_pScales->SerializeAll(ar);
  m_pOutputs->Serialize(ar);
  m_pMeasurements->Serialize(ar, *m_pLeaders, m_pPrompt, ar.GetFilePath());
}

bool CWevoDoc::OnOpenDocument(const QString& strPath)
{
  m_nLoadError = 0;
  m_strLoadDetail.clear();
  QFile file;
  QString strError;
  m_nLoadError = OpenRegularFile(file, strPath, strError);
  if (m_nLoadError != 0) {
    m_bClosing = true;
    return false;
  }
  // A failure midway can leave members half loaded, so the catch marks the document as closing
  // instead of trying to restore it.
  try {
    CArchive ar(&file, ARCHIVE_LOAD, strPath);
    Serialize(ar);
  } catch (const CArchiveException& e) {
    m_nLoadError = e.m_cause;
    m_strLoadDetail = e.m_nTextLength > 0 ? DescribeTextTooLong(e.m_nTextLength) : QString();
    m_bClosing = true;
    return false;
  }
  m_strPathName = strPath;
  SetModifiedFlag(false);

  StartDocumentTimer();
  // The on-line state was just loaded with the line. A port that will not open is only noted in
  // the health table; the load itself still succeeds.
  if (m_pLine->IsOnline() && !m_pLine->OpenPort()) {
    SetHealthPort();
    m_pHealth->NoteRefused(m_pLine->GetPortErrorText(), QDateTime::currentDateTime());
  }
  // Has to come before SetViewsOnline, which can only reach views that exist.
  SyncScaleViews();
  if (m_pLine->IsOnline()) {
    SetViewsOnline(true);
    OpenOutputs();
  }
  return true;
}

bool CWevoDoc::OnSaveDocument(const QString& strPath)
{
  CDurableFile file(strPath);
  return SaveDocument(file);
}

bool CWevoDoc::SaveDocument(CDurableFile& file)
{
  m_strSaveError.clear();
  if (!file.Open()) {
    m_strSaveError = file.Reason();
    return false;
  }
  try {
    // The archive's scope ends with the try block, so it is destroyed before Commit or Cancel is
    // called on the file.
    CArchive ar(&file, ARCHIVE_STORE, file.GetPath());
    Serialize(ar);
  } catch (const CArchiveException& e) {
    // The archive knows only that a write was refused; the file knows why, unless a measurement
    // could not write its own data.
    m_strSaveError = e.m_nTextLength > 0       ? DescribeTextTooLong(e.m_nTextLength)
                     : file.Reason().isEmpty() ? QString::fromLatin1(e.what())
                                               : file.Reason();
    file.Cancel();
    return false;
  }
  if (!file.Commit()) {
    m_strSaveError = file.Reason();
    return false;
  }
  // Path and modified flag change only after the commit, so a failed save leaves the document
  // modified under its former path.
  m_strPathName = file.GetPath();
  SetModifiedFlag(false);
  return true;
}
