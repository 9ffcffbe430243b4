#pragma once

#include <QDateTime>

class CScale;

// An optional part of the leader contract: a measurement that also derives from this class is told
// the indicators' live state as it arrives (what otherwise only the displays see), so that it can
// pass it on (a broker, a database). The host finds it with dynamic_cast, as it finds
// CMeasSettings; a measurement without it receives readings only, exactly as before.
//
// Every call comes from the document on the user-interface thread, right after it has applied a
// finished exchange to the scale record of nAddress (1..99), in the order the exchanges finished,
// and only while the document is open and not closing. A late reply (one that came after its
// exchange gave up) is never applied, so it causes no call. The record is the document's: read it
// during the call, copy what is needed, never keep the reference. A call must return quickly:
// whatever takes time (the network) belongs on the leader's own thread.
class CMeasStateListener
{
public:
  CMeasStateListener() = default;
  CMeasStateListener(const CMeasStateListener&) = delete;
  CMeasStateListener& operator=(const CMeasStateListener&) = delete;
  virtual ~CMeasStateListener() = default;

  // A status reply was decoded into the record: its display text (m_strDisplay) and its thirteen
  // lamps (m_bUnder2, m_bUnder, m_bAccept, m_bOver, m_bOver2, m_bNet, m_bZero, m_bMotion,
  // m_bNegative, m_bKg, m_bG, m_bLb, m_bOz) are the indicator's latest. Called after every such
  // reply, changed or not; time is when the document applied it.
  virtual void OnScaleStatus(int nAddress, const CScale& scale, const QDateTime& time) = 0;
  // A limits reply was decoded into the record: m_under, m_over, m_tare and m_nLimitDecimals are the
  // indicator's latest (a field the reply got wrong is an invalid value). Called after every such
  // reply, changed or not.
  virtual void OnScaleLimits(int nAddress, const CScale& scale, const QDateTime& time) = 0;
  // The record's communication-error flag changed: bError true when an exchange with the indicator
  // failed or its reply could not be decoded, false when a reply decoded again (the recovery).
  // Called once per change, not for every failed exchange. lastGoodReply is when the last status
  // or limits reply of this indicator decoded; invalid when none has since the document opened.
  virtual void OnScaleCommError(int nAddress, bool bError, const QDateTime& lastGoodReply) = 0;
};
