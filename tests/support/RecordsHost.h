#pragma once

#include "core/measure/MeasLeaderContract.h"
#include "core/measure/MeasSettings.h"

#include <QLibrary>
#include <QList>
#include <QStringList>
#include <memory>

// A host that records what a leader reports, for tests of leaders outside a document.
class CRecordsHost : public CMeasLeaderHost
{
public:
  int GetFirstAddress() const override { return 1; }
  int GetLastAddress() const override { return 99; }
  QString GetScaleName(int nAddress) const override { return QStringLiteral("Scale %1").arg(nAddress); }
  int GetOutputNames(QStringList& list) const override
  {
    list.clear();
    return 0;
  }
  int WriteOutput(const QString&, const char*, quint32) override { return -1; }
  void SetModified() override { ++m_nModified; }
  int SendLimits(int, const CWeightValue*, const CWeightValue*, const CWeightValue*) override { return 0; }
  QString GetSetupName() const override { return m_strSetupName; }
  void Report(int nKind, const QString& strSource, qsizetype nRecords, const QString& strText) override
  {
    m_kinds << nKind;
    m_counts << nRecords;
    m_texts << strSource + QStringLiteral(": ") + strText;
  }

  QString m_strSetupName = QStringLiteral("line-1");
  int m_nModified = 0;
  QList<int> m_kinds;
  QList<qsizetype> m_counts;
  QStringList m_texts;
};

// The shipped Records leader, loaded from the build's bin folder as the program loads it.
class CRecordsLeaderModule
{
public:
  CRecordsLeaderModule() : m_library(QStringLiteral(WEVO_BIN_DIR "/records.mlp")) {}

  bool Load() { return m_library.load(); }
  QString GetError() const { return m_library.errorString(); }
  // A new measurement of the leader bound to pHost.
  std::unique_ptr<CMeasurement> Create(CMeasLeaderHost* pHost)
  {
    auto pNew = reinterpret_cast<BrelixMlNewProc>(m_library.resolve(MEAS_EXPORT_NEW));
    return std::unique_ptr<CMeasurement>(pNew ? pNew(pHost) : nullptr);
  }

private:
  QLibrary m_library;
};
