#pragma once

// Polls one indicator as a display does, for tests that wait for a line to fail or recover: a
// status query whenever nothing waits in the queue, into a record of its own. Header-only.

#include "core/doc/Scale.h"
#include "core/line/IndicatorLine.h"

class CStatusPoller
{
public:
  CStatusPoller(CIndicatorLine& line, int nAddress) : m_line(line), m_nAddress(nAddress)
  {
    // Starts as failed, so that the first answer shows as a change.
    m_scale.m_bCommError = 1;
  }

  // Queues a query when none waits; true once the record's communication-error flag is bCommError.
  bool Shows(qint32 bCommError)
  {
    // Off-line a status query is not queued, so it is not counted either.
    if (m_line.GetQueueCount() == 0 && m_line.IsOnline()) {
      m_line.QueueStatusQuery(m_nAddress, &m_scale);
      ++m_nQueued;
    }
    return m_scale.m_bCommError == bCommError;
  }
  // Count of queries queued so far.
  int Queued() const { return m_nQueued; }

private:
  CIndicatorLine& m_line;
  int m_nAddress;
  CScale m_scale;
  int m_nQueued = 0;
};
