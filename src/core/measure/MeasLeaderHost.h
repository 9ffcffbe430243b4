#pragma once

#include <QString>
#include <QStringList>

class CWeightValue;

// What a measurement may ask of the document that owns it. Leaders call it on the
// user-interface thread only.
class CMeasLeaderHost
{
public:
  CMeasLeaderHost() = default;
  CMeasLeaderHost(const CMeasLeaderHost&) = delete;
  CMeasLeaderHost& operator=(const CMeasLeaderHost&) = delete;
  // Not for leaders: the host lives as long as its document.
  virtual ~CMeasLeaderHost() = default;

  // 1.
  virtual int GetFirstAddress() const = 0;
  // 99.
  virtual int GetLastAddress() const = 0;
  // The name of the scale at nAddress; "" outside 1..99.
  virtual QString GetScaleName(int nAddress) const = 0;
  // Empties list and appends the name of every output of the document; 0.
  virtual int GetOutputNames(QStringList& list) const = 0;
  // Hands nLength bytes to the output named exactly strOutputName: -1 when there is none,
  // else that output's Write result (0 all written, -1 failed).
  virtual int WriteOutput(const QString& strOutputName, const char* pData, quint32 nLength) = 0;
  // Marks the document modified.
  virtual void SetModified() = 0;
  // Sends check limits and tare to the indicator at nAddress as the limit dialog does; the
  // queueing result (non-zero queued), 0 when nothing was queued.
  virtual int SendLimits(int nAddress, const CWeightValue* pOver, const CWeightValue* pUnder,
                         const CWeightValue* pTare) = 0;

  // Additions to the described host, after its slots, with bodies so that older hosts still build.
  // The set-up's name (its file name without folder and extension); "" while it has none.
  virtual QString GetSetupName() const { return QString(); }
  // A leader's own delivery (its database, its broker) reports as an output's does, once per
  // outage: nKind is an OutputReportKind, strSource names what failed (the measurement), strText is
  // the text to show.
  virtual void Report(int nKind, const QString& strSource, qsizetype nRecords, const QString& strText)
  {
    Q_UNUSED(nKind);
    Q_UNUSED(strSource);
    Q_UNUSED(nRecords);
    Q_UNUSED(strText);
  }
};
