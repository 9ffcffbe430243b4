#pragma once

#include "core/line/LineRequest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <bitset>
#include <vector>

// Which exchange owns the bytes no exchange is waiting for. The protocol carries no address in a
// reply, so a reply that comes after its exchange gave up would otherwise be taken by the next
// exchange, another indicator's. Bytes that arrive after an exchange gave up and before the next
// request goes out belong to the one that gave up; a printout line read by a status or limits
// exchange belongs to the last printout query that came back empty. Worker side only.
class CLateReplies
{
public:
  // Whether a line (STX .. CR, without them) that an exchange of nType read has the shape of another
  // kind's reply: a printout line, or a limits reply in a status exchange and the reverse.
  static bool IsOtherReply(qint32 nType, QByteArrayView line);

  // An exchange with nAddress ended; bGaveUp when no reply came (no line, or an empty printout).
  void OnExchangeEnded(qint32 nAddress, qint32 nType, bool bGaveUp);
  // An exchange that gave up waits a guard time for its late reply, once its indicator has been
  // seen answering late: other lines keep their timing.
  bool NeedsGuard(qint32 nAddress, bool bGaveUp) const;
  // Bytes that came outside any exchange: the late reply of the exchange that gave up last, or
  // bytes of no exchange (shown as traffic) when the last one was answered.
  void TakeStray(const QByteArray& bytes);
  // A line of another kind's reply that an exchange read instead of its own.
  void TakeOtherLine(const QByteArray& line);
  // The raw reply of an exchange of nType without the lines (STX .. CR LF) of another kind's reply,
  // which are taken as by TakeOtherLine.
  QByteArray TakeOtherLines(qint32 nType, const QByteArray& reply);
  // A request goes out: bytes from now on belong to it.
  void OnSend();
  // The late replies collected, in order of arrival, each a request with m_bLate set (bytes of no
  // exchange as a listening one); empties the collection.
  std::vector<CLineRequest> TakeCollected();
  // The line went off-line: nothing that was waiting belongs to anyone any more.
  void Reset();

private:
  void Collect(qint32 nAddress, qint32 nType, const QByteArray& bytes);

  qint32 m_nOwnerAddress = -1;
  qint32 m_nOwnerType = 0;
  qint32 m_nPrintoutOwner = -1;
  std::bitset<100> m_seenLate;
  std::vector<CLineRequest> m_collected;
};
