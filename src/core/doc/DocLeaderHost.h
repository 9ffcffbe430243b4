/*
 * Declares the adapter between the measurement host interface and a document; it keeps no state
 * besides the document pointer, so answers come from the document at the time of the call.
 */
#pragma once

#include "core/measure/MeasLeaderHost.h"

class CWevoDoc;

// The host a document hands to every measurement it creates: each operation goes to the document.
class CDocLeaderHost : public CMeasLeaderHost
{
public:
  explicit CDocLeaderHost(CWevoDoc* pDoc) : m_pDoc(pDoc) {}

  int GetFirstAddress() const override;
  int GetLastAddress() const override;
  QString GetScaleName(int nAddress) const override;
  int GetOutputNames(QStringList& list) const override;
  int WriteOutput(const QString& strOutputName, const char* pData, quint32 nLength) override;
  void SetModified() override;
  int SendLimits(int nAddress, const CWeightValue* pOver, const CWeightValue* pUnder,
                 const CWeightValue* pTare) override;
  QString GetSetupName() const override;
  void Report(int nKind, const QString& strSource, qsizetype nRecords, const QString& strText) override;

private:
  // Not owned and not checked for null, so the document must outlive this host.
  CWevoDoc* m_pDoc;
};
