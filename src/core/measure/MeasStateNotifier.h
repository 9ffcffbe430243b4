#pragma once

#include "core/doc/ScaleTable.h"

#include <QDateTime>
#include <QtGlobal>
#include <array>

class CLineRequest;
class CMeasurementMap;

// Tells the measurements that implement CMeasStateListener what a finished exchange changed in its
// scale record, and remembers per address when a status or limits reply last decoded. The
// document calls it on the user-interface thread; measurements without the listener are skipped.
class CMeasStateNotifier
{
public:
  explicit CMeasStateNotifier(const CMeasurementMap& measurements) : m_measurements(measurements) {}
  CMeasStateNotifier(const CMeasStateNotifier&) = delete;
  CMeasStateNotifier& operator=(const CMeasStateNotifier&) = delete;

  // After request was applied to its record (ApplyToScale): a decoded status or limits part is
  // passed on, and a communication-error flag that differs from bCommErrorBefore is reported.
  // Nothing for a request without a record.
  void OnRequestApplied(const CLineRequest& request, qint32 bCommErrorBefore);
  // When a status or limits reply of nAddress last decoded; invalid when none did yet.
  QDateTime GetLastGoodReply(int nAddress) const;

private:
  const CMeasurementMap& m_measurements;
  // By address - first address.
  std::array<QDateTime, SCALE_TABLE_COUNT> m_lastGood;
};
