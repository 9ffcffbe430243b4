#pragma once

#include <QString>
#include <QtGlobal>

// What a delivery writes its blocks to: an output, or a destination a measurement leader keeps
// itself (a database, a broker). Called on the delivery's own thread only.
class CDeliveryTarget
{
public:
  CDeliveryTarget() = default;
  CDeliveryTarget(const CDeliveryTarget&) = delete;
  CDeliveryTarget& operator=(const CDeliveryTarget&) = delete;
  virtual ~CDeliveryTarget() = default;

  // Makes the destination ready again after a failed write; its result is not used.
  virtual int Open() = 0;
  // Hands one whole block on: 0 when it was taken, -1 when not (it is then tried again later).
  virtual int Write(const char* pData, quint32 nLength) = 0;
  // Why the last Write failed, with the place ("/var/log/wevo/plant.csv: No such file or
  // directory"); empty when the target cannot say.
  virtual QString GetFailureText() const { return QString(); }
};
