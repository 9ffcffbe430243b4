/*
 * Start copies flags and names into m_scratch, the worker scans that copy, and OnScanEnded copies
 * the result back on this object's thread before Finished is emitted. The worker touches neither
 * m_pTable nor its records.
 */
#include "gui/line/DetectionRunner.h"

#include "core/line/ScaleDetection.h"

CDetectionRunner::CDetectionRunner(std::unique_ptr<CScaleDetection> pDetection, CScaleTable* pTable,
                                   QObject* pParent)
    : QObject(pParent), m_pDetection(std::move(pDetection)), m_pTable(pTable)
{
  m_pDetection->SetProgress(
      [this](int nPosition, const QString& strText) { emit Progress(nPosition, strText); });
}

CDetectionRunner::~CDetectionRunner()
{
  // Destroying a std::thread that is still joinable would end the program. An OnScanEnded already
  // queued is discarded along with this object.
  if (m_thread.joinable()) {
    m_pDetection->Cancel();
    m_thread.join();
  }
}

void CDetectionRunner::Start()
{
  // The scan changes only the flags and names of records.
  for (int nAddress = m_pTable->GetFirstAddress();
       nAddress < m_pTable->GetFirstAddress() + m_pTable->GetCount(); ++nAddress) {
    m_scratch.GetScale(nAddress)->m_nFlags = m_pTable->GetScale(nAddress)->m_nFlags;
    m_scratch.GetScale(nAddress)->m_strName = m_pTable->GetScale(nAddress)->m_strName;
  }
  // Assigning over a joinable thread ends the program, so Start may run again only after
  // OnScanEnded has joined the last scan.
  m_thread = std::thread([this] {
    const int nFound = m_pDetection->Run(m_scratch);
    QMetaObject::invokeMethod(
        this, [this, nFound] { OnScanEnded(nFound); }, Qt::QueuedConnection);
  });
}

void CDetectionRunner::Cancel()
{
  m_pDetection->Cancel();
}

void CDetectionRunner::OnScanEnded(int nFound)
{
  // Posting this call is the worker's last act, so the join hardly waits.
  m_thread.join();
  for (int nAddress = m_pTable->GetFirstAddress();
       nAddress < m_pTable->GetFirstAddress() + m_pTable->GetCount(); ++nAddress) {
    m_pTable->GetScale(nAddress)->m_nFlags = m_scratch.GetScale(nAddress)->m_nFlags;
    m_pTable->GetScale(nAddress)->m_strName = m_scratch.GetScale(nAddress)->m_strName;
  }
  emit Finished(nFound);
}
