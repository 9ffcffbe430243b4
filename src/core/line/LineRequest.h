#pragma once

#include "core/doc/Scale.h"

#include <QByteArray>
#include <QtGlobal>

// Request types; a finished request reaches its receiver as command identifier 1024 + type.
constexpr qint32 LINE_REQ_COMMAND = 33;
constexpr qint32 LINE_REQ_SET_LIMITS = 36;
constexpr qint32 LINE_REQ_STATUS = 67;
constexpr qint32 LINE_REQ_LIMITS = 68;
constexpr qint32 LINE_REQ_PRINTOUT = 69;
constexpr qint32 LINE_REQ_LISTEN = 70;

constexpr int LINE_NOTIFY_BASE = 1024;
// Polling types in this range are not queued twice for the same address while one waits.
constexpr qint32 LINE_REQ_UNIQUE_FIRST = 64;
constexpr qint32 LINE_REQ_UNIQUE_LAST = 80;

// One exchange with an indicator: what to send where, how to read the answer, and the record the
// answer is for. The worker fills the frame and the reply and decodes status and limits replies
// into the request's own copy; ApplyToScale, on the user-interface thread, publishes the result to
// the record, so the worker never writes a record a window reads.
class CLineRequest
{
public:
  CLineRequest();
  CLineRequest(qint32 nType, qint32 nAddress, const QByteArray& strCommand, bool bRawReply, CScale* pScale);
  CLineRequest(const CLineRequest&) = default;
  CLineRequest& operator=(const CLineRequest&) = default;
  virtual ~CLineRequest();

  // Equal when address and type are; command and record do not count.
  bool operator==(const CLineRequest& other) const
  {
    return m_nAddress == other.m_nAddress && m_nType == other.m_nType;
  }

  // The receiver's command identifier: 1024 + type.
  int GetNotifyId() const { return LINE_NOTIFY_BASE + m_nType; }

  // Worker side, once m_strReply holds what the read gave: decodes a status or limits reply into
  // the request's copy and notes whether the record's communication-error flag is to be set (a
  // failed read, or a reply the decoder refuses) or cleared (a reply that decodes).
  void DecodeReply(bool bReadSucceeded);

  // User-interface side: copies what DecodeReply found into m_pScale (the status or the limits part,
  // when the reply had the right length) and sets or clears its communication-error flag. Does
  // nothing without a record or before DecodeReply.
  void ApplyToScale() const;

  // What DecodeReply noted for the communication-error flag: -1 left alone, 0 cleared, 1 set.
  qint32 GetCommErrorUpdate() const { return m_nCommErrorUpdate; }
  // The decoder's result for a status or limits reply; 0 for other types and failed reads.
  int GetDecodeResult() const { return m_nDecodeResult; }
  // DecodeReply filled the status or limits part, which ApplyToScale publishes to the record.
  bool HasDecodedPart() const { return m_bDecodedPart; }
  // The record as decoded from the reply; only its status or limits part is meaningful.
  const CScale& GetDecoded() const { return m_decoded; }

  CScale* m_pScale;        // the record the reply is for; none for commands and listening
  qint32 m_nAddress;       // 0..99; -1 sends without address prefix
  QByteArray m_strCommand; // empty: nothing is sent
  QByteArray m_strFrame;   // prefix and command as built for sending, before trimming
  QByteArray m_strReply;   // the reply as read
  qint32 m_bRawReply;      // raw reply, else framed
  qint32 m_nType;          // a LINE_REQ_* code
  // A reply that came after its exchange gave up: it is told, a printout is still handed on, and a
  // status or limits reply is dropped; never applied to a record.
  bool m_bLate = false;

private:
  CScale m_decoded;
  int m_nDecodeResult;
  qint32 m_nCommErrorUpdate;
  bool m_bDecodedPart; // m_decoded holds a status or limits part to publish
};
