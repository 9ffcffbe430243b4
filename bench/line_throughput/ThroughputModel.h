#pragma once

#include <QtGlobal>

// The times one exchange needs at the benchmark's settings, to compare measured runs with.
class CThroughputModel
{
public:
  CThroughputModel(int nBaud, int nTurnaroundMs, quint32 nReplyTimeoutMs, quint32 nEolDelayMs);

  // The least time described timing allows: the reply timeout, then the polls its read rules
  // demand, each one poll step, given when the reply's bytes are on this side of the line.
  // nReplyBytes counts every byte the indicator sent; 0 when it sent nothing.
  double DescribedLeastMs(bool bRaw, qint64 nReplyBytes) const;
  // The time the bytes need on the wire: request and reply at the line speed with the
  // turnaround between them, or the request and the reply timeout when nothing came back.
  double WireMs(qint64 nRequestBytes, qint64 nReplyBytes) const;

private:
  double ByteMs() const;

  int m_nBaud;
  int m_nTurnaroundMs;
  double m_dReplyTimeoutMs;
  double m_dPollStepMs;
};
