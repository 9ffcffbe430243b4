#include "bench/line_throughput/ThroughputModel.h"

#include "core/line/IndicatorLine.h"

#include <cmath>

namespace {

constexpr double BITS_PER_BYTE = 10.0; // start, 8 data bits, stop

} // namespace

CThroughputModel::CThroughputModel(int nBaud, int nTurnaroundMs, quint32 nReplyTimeoutMs, quint32 nEolDelayMs)
    : m_nBaud(nBaud), m_nTurnaroundMs(nTurnaroundMs), m_dReplyTimeoutMs(nReplyTimeoutMs),
      m_dPollStepMs(nEolDelayMs / 10 + 1)
{
}

double CThroughputModel::ByteMs() const
{
  return 1000.0 * BITS_PER_BYTE / m_nBaud;
}

double CThroughputModel::DescribedLeastMs(bool bRaw, qint64 nReplyBytes) const
{
  const double dLastMs = nReplyBytes > 0 ? m_nTurnaroundMs + double(nReplyBytes) * ByteMs() : 0.0;
  if (!bRaw) {
    // A read that found no line gave up after its ten polls; one that did polled until its CR
    // (the byte before the LF) was in.
    if (nReplyBytes == 0)
      return m_dReplyTimeoutMs + LINE_FRAMED_TRIES * m_dPollStepMs;
    const double dCrMs = dLastMs - ByteMs();
    const double dPolls =
        dCrMs <= m_dReplyTimeoutMs ? 0.0 : std::ceil((dCrMs - m_dReplyTimeoutMs) / m_dPollStepMs);
    return m_dReplyTimeoutMs + dPolls * m_dPollStepMs;
  }
  // A raw read polls until the last byte and then ten quiet polls more; eleven when everything
  // was in at the first read.
  const double dPolls =
      dLastMs <= m_dReplyTimeoutMs
          ? double(LINE_RAW_QUIET_POLLS)
          : std::ceil((dLastMs - m_dReplyTimeoutMs) / m_dPollStepMs) + LINE_RAW_QUIET_POLLS - 1;
  return m_dReplyTimeoutMs + dPolls * m_dPollStepMs;
}

double CThroughputModel::WireMs(qint64 nRequestBytes, qint64 nReplyBytes) const
{
  const double dRequestMs = double(nRequestBytes) * ByteMs();
  if (nReplyBytes == 0)
    return dRequestMs + m_dReplyTimeoutMs;
  return dRequestMs + m_nTurnaroundMs + double(nReplyBytes) * ByteMs();
}
