#pragma once

#include "core/output/OutputSpool.h"

#include <QObject>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class CDeliveryTarget;
class COutput;

// What a delivery reports, each once per outage, with a number of records.
enum OutputReportKind : int {
  OUTPUT_REPORT_FAILED = 1,     // the output stopped taking blocks; the records waiting
  OUTPUT_REPORT_RECOVERED = 2,  // every kept block is written; how many were written late
  OUTPUT_REPORT_SPOOL_FULL = 3, // newer blocks are dropped; the most that are kept
  OUTPUT_REPORT_LOST = 4,       // blocks that were dropped or could not be kept
  OUTPUT_REPORT_KEPT = 5,       // blocks left in the spool file for the next start
  OUTPUT_REPORT_NOT_KEPT = 6, // during an outage a block could not go to the spool file; the records waiting
};

// The pause before a failed block is tried again.
constexpr int OUTPUT_RETRY_MS = 1000;

// Writes one target's blocks on a thread of its own, in order, so that an output (or a leader's
// database or broker) that fails or takes its time never holds up the user-interface thread. A
// block the target does not take stays first in the spool and is tried again every
// OUTPUT_RETRY_MS until it goes; newer blocks wait behind it.
class COutputDelivery : public QObject
{
  Q_OBJECT

public:
  // pOutput must stay open and untouched by others until Stop() returned.
  explicit COutputDelivery(COutput* pOutput, QObject* pParent = nullptr);
  // The same for any target; pTarget must outlive Stop().
  explicit COutputDelivery(CDeliveryTarget* pTarget, QObject* pParent = nullptr);
  // Stops first.
  ~COutputDelivery() override;

  // Takes the blocks an earlier run left in the spool file strSpoolPath (empty: memory only) as the
  // first ones and starts delivering.
  void Start(const QString& strSpoolPath);
  // Queues a copy of the block and returns at once: 0, or -1 when the spool is full and the block
  // is dropped (reported once per outage).
  int Submit(const char* pData, quint32 nLength);
  // Lets a working output take what is queued, then ends the thread. Blocks still waiting stay in
  // the spool file for the next start (reported as kept); those it could not hold are reported lost.
  void Stop();

signals:
  // One of OutputReportKind with its number of records; on the thread that owns the delivery.
  // strWhy: why the target failed, in its own words (OUTPUT_REPORT_FAILED; may be empty).
  // strUnkept: why waiting records are held in memory only, with the spool file's place
  // (OUTPUT_REPORT_FAILED when it is so already, OUTPUT_REPORT_NOT_KEPT), else empty.
  void Reported(int nKind, qsizetype nRecords, const QString& strWhy, const QString& strUnkept);

private:
  void Run();
  void Post(int nKind, qsizetype nRecords, const QString& strWhy = QString(),
            const QString& strUnkept = QString());
  void EndOutage();

  // The adapter of an output given to the first constructor.
  std::unique_ptr<CDeliveryTarget> m_pOwnTarget;
  CDeliveryTarget* m_pTarget;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  COutputSpool m_spool;
  std::thread m_worker;
  bool m_bStop = false;
  // The outage state, under the mutex: one report when it starts and one when it ends.
  bool m_bFailing = false;
  bool m_bSpoolFullReported = false;
  // The outage's records are known to be held in memory only, and this was said.
  bool m_bUnkeptReported = false;
  qsizetype m_nWrittenLate = 0;
  qsizetype m_nDropped = 0;
};
