#include "core/output/OutputDelivery.h"

#include "core/output/OutputTarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

COutputDelivery::COutputDelivery(COutput* pOutput, QObject* pParent)
    : QObject(pParent), m_pOwnTarget(std::make_unique<COutputTarget>(pOutput)), m_pTarget(m_pOwnTarget.get())
{
}

COutputDelivery::COutputDelivery(CDeliveryTarget* pTarget, QObject* pParent)
    : QObject(pParent), m_pTarget(pTarget)
{
}

COutputDelivery::~COutputDelivery()
{
  Stop();
}

void COutputDelivery::Start(const QString& strSpoolPath)
{
  if (m_worker.joinable())
    return;
  std::lock_guard lock(m_mutex);
  if (!strSpoolPath.isEmpty())
    m_spool.Open(strSpoolPath);
  // Blocks left from an earlier run are an outage that is not over yet: their delivery is reported.
  m_bFailing = !m_spool.IsEmpty();
  m_bStop = false;
  m_worker = std::thread(&COutputDelivery::Run, this);
}

int COutputDelivery::Submit(const char* pData, quint32 nLength)
{
  bool bReportFull = false;
  QString strUnkept;
  qsizetype nWaiting = 0;
  SpoolPush result = SPOOL_FULL;
  {
    std::lock_guard lock(m_mutex);
    result = m_spool.Push(QByteArray(pData, static_cast<qsizetype>(nLength)));
    if (result == SPOOL_FULL) {
      ++m_nDropped;
      bReportFull = !std::exchange(m_bSpoolFullReported, true);
    }
    // While the output works a block waits only for a moment; during an outage one that the
    // spool file did not take would be lost with the program, and that is said once.
    if (result == SPOOL_KEPT_IN_MEMORY && m_bFailing && !std::exchange(m_bUnkeptReported, true)) {
      strUnkept = m_spool.GetError();
      nWaiting = m_spool.GetCount();
    }
  }
  m_wake.notify_one();
  if (bReportFull)
    emit Reported(OUTPUT_REPORT_SPOOL_FULL, OUTPUT_SPOOL_MAX_BLOCKS, QString(), QString());
  // Queued behind the failure report the thread has posted already.
  if (!strUnkept.isEmpty())
    Post(OUTPUT_REPORT_NOT_KEPT, nWaiting, QString(), strUnkept);
  return result == SPOOL_FULL ? -1 : 0;
}

void COutputDelivery::Stop()
{
  if (!m_worker.joinable())
    return;
  {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_one();
  m_worker.join();
  // Reports the thread posted are still told, since the delivery may be destroyed right after.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  qsizetype nLost = 0;
  qsizetype nKept = 0;
  {
    std::lock_guard lock(m_mutex);
    nLost = m_spool.GetMemoryOnlyCount() + std::exchange(m_nDropped, 0);
    nKept = m_spool.GetCount() - m_spool.GetMemoryOnlyCount();
  }
  if (nKept > 0)
    emit Reported(OUTPUT_REPORT_KEPT, nKept, QString(), QString());
  if (nLost > 0)
    emit Reported(OUTPUT_REPORT_LOST, nLost, QString(), QString());
}

void COutputDelivery::Run()
{
  std::unique_lock lock(m_mutex);
  bool bLastFailed = false;
  for (;;) {
    m_wake.wait(lock, [this] { return m_bStop || !m_spool.IsEmpty(); });
    if (m_spool.IsEmpty())
      return;
    const QByteArray block = m_spool.Front();
    lock.unlock();
    // A target that failed is made ready again first: a serial port may have come back.
    if (bLastFailed)
      m_pTarget->Open();
    const bool bWritten = m_pTarget->Write(block.constData(), static_cast<quint32>(block.size())) == 0;
    lock.lock();
    bLastFailed = !bWritten;
    if (bWritten) {
      m_spool.PopFront();
      if (m_bFailing) {
        ++m_nWrittenLate;
        if (m_spool.IsEmpty())
          EndOutage();
      }
      continue;
    }
    if (!m_bFailing) {
      m_bFailing = true;
      const QString strUnkept = m_spool.GetMemoryOnlyCount() > 0 ? m_spool.GetError() : QString();
      m_bUnkeptReported = !strUnkept.isEmpty();
      Post(OUTPUT_REPORT_FAILED, m_spool.GetCount(), m_pTarget->GetFailureText(), strUnkept);
    }
    // A stop does not wait for an output that does not work: what waits stays in the spool.
    if (m_bStop ||
        m_wake.wait_for(lock, std::chrono::milliseconds(OUTPUT_RETRY_MS), [this] { return m_bStop; }))
      return;
  }
}

void COutputDelivery::EndOutage()
{
  Post(OUTPUT_REPORT_RECOVERED, std::exchange(m_nWrittenLate, 0));
  if (m_nDropped > 0)
    Post(OUTPUT_REPORT_LOST, std::exchange(m_nDropped, 0));
  m_bFailing = false;
  m_bSpoolFullReported = false;
  m_bUnkeptReported = false;
}

void COutputDelivery::Post(int nKind, qsizetype nRecords, const QString& strWhy, const QString& strUnkept)
{
  QMetaObject::invokeMethod(
      this, [this, nKind, nRecords, strWhy, strUnkept] { emit Reported(nKind, nRecords, strWhy, strUnkept); },
      Qt::QueuedConnection);
}
