#pragma once

#include "core/doc/ScaleTable.h"

#include <QObject>
#include <memory>
#include <thread>

class CScaleDetection;

// Runs a scale detection on a worker thread, so that its windows stay responsive for the minutes
// a slow scan takes. The scan works on a copy of the records; the findings reach the document's
// table on the user-interface thread when the scan has ended.
class CDetectionRunner : public QObject
{
  Q_OBJECT

public:
  CDetectionRunner(std::unique_ptr<CScaleDetection> pDetection, CScaleTable* pTable,
                   QObject* pParent = nullptr);
  // Cancels a scan still running and waits for it; its findings are dropped then.
  ~CDetectionRunner() override;

  void Start();
  // The scan stops after the address in flight; Finished follows with what was found.
  void Cancel();

signals:
  // From the scan's progress: the position 0..98 and "Devices detected: %i".
  void Progress(int nPosition, const QString& strText);
  // The count found, or DETECT_PORT_FAILED; the table is up to date when this arrives.
  void Finished(int nFound);

private:
  void OnScanEnded(int nFound);

  std::unique_ptr<CScaleDetection> m_pDetection;
  CScaleTable* m_pTable;
  CScaleTable m_scratch;
  std::thread m_thread;
};
