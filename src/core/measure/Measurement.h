#pragma once

#include "core/weight/WeightValue.h"

#include <QMap>
#include <QString>

class CArchive;
class CMeasLeaderHost;

// The extra argument of OnReading: created empty for each printout record and shared by every
// measurement that receives the record, so leaders can pass values to one another.
using CReadingExtra = QMap<QString, QString>;

// One configured measurement: an object made by a leader module, fed every printout record.
// The host reads and assigns m_strName directly; everything else is the leader's own.
class CMeasurement
{
public:
  explicit CMeasurement(CMeasLeaderHost* pHost) : m_pHost(pHost) {}
  CMeasurement(const CMeasurement&) = delete;
  CMeasurement& operator=(const CMeasurement&) = delete;
  // Destroyed by the host before the module that made it is unloaded.
  virtual ~CMeasurement() = default;

  // One printout record of the scale at nAddress (1..99); values arrive as gross, net, tare.
  // pExtra is never null. The result is ignored.
  virtual int OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                        CWeightValue tare, CReadingExtra* pExtra) = 0;
  // The leader's own settings dialog; the result is ignored.
  virtual int Configure() = 0;
  // The number of the leader that made this object; stored ahead of its data in the document.
  virtual quint16 GetLeaderId() const = 0;
  // Writes or reads the object's settings, its name included; must read back exactly what it wrote
  // and signal a damaged record by throwing the CArchiveException the archive throws.
  virtual void Serialize(CArchive& ar) = 0;

  // The host this object was created with; never null for objects made by a registry.
  CMeasLeaderHost* m_pHost;
  // The measurement's name: unique within a document, the key of the measurement collection.
  QString m_strName;
};
