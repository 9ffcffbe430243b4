#pragma once

#include "core/line/LineRequest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

// Which exchange owns the bytes no exchange is waiting for. The protocol carries no address in a
// reply, so a reply that comes after its exchange gave up would otherwise be taken by the next
// exchange, another indicator's. An indicator that has answered before may only be late when it is
// silent, so the exchange that gave up keeps the line for a guard time before another indicator's
// request goes out, and what arrives in it is that exchange's. A line that no exchange takes as its
// own goes to the oldest exchange that gave up waiting for a reply of its shape: an indicator
// answers in order, and a late one's first reply may land in its neighbour's read before anyone
// knows it is late, so crediting the newest would give that neighbour its records and leave the
// late one's lateness unlearnt. Worker side only.
class CLateReplies
{
public:
  using Clock = std::chrono::steady_clock;

  // Whether a line (STX .. CR, without them) that an exchange of nType read has the shape of another
  // kind's reply: a printout line in a status or limits exchange, a limits line in a status or
  // printout exchange, a status line in a limits exchange.
  static bool IsOtherReply(qint32 nType, QByteArrayView line);
  // Whether a line has the shape of a printout line (its tag G, T or N before the last character).
  static bool IsPrintoutLine(QByteArrayView line);

  // Whether a line (framed without STX and CR, or raw without CR LF) has the shape of a reply of
  // nType: a printout line, a status line or a limits line; any other line fits a command.
  static bool HasShapeOf(qint32 nType, QByteArrayView line);

  // The line went on-line at tOpen; lineRun is how long after a late printout line the next one
  // still continues the same printout. A configured indicator not heard from since counts as
  // possibly alive for LATE_ALIVE_WINDOW from then: one that is late from the start is thus
  // guarded too.
  void Start(Clock::time_point tOpen, Clock::duration lineRun);
  // A request of nType goes out to nAddress at tSend: bytes from now on belong to it. bConfigured
  // when it polls a configured indicator (it carries a record).
  void OnSend(qint32 nAddress, qint32 nType, bool bConfigured, Clock::time_point tSend);
  // The exchange sent last ended: bAnswered when its indicator sent any reply of its own, bGaveUp
  // when no complete reply came (no line, or an empty printout). One that gave up while its
  // indicator may still answer waits for its late reply; a complete reply ends the waiting of its
  // indicator's earlier exchanges, since an indicator answers in order.
  void OnExchangeEnded(bool bAnswered, bool bGaveUp, Clock::time_point tNow);
  // When the exchange that just ended gave up and its indicator has answered before, recently (or
  // is configured and the line is young, see Start): the time until which the line is kept quiet for its late
  // reply. At least base after tNow, as long as the lateness seen from that indicator so far, never more than
  // LATE_GUARD_MAX.
  std::optional<Clock::time_point> GuardDeadline(std::chrono::milliseconds base, Clock::time_point tNow);
  // The guard of the exchange that gave up last has run out with nothing: its indicator is later
  // than that guard, or gone, so its next guard is twice as long (within LATE_GUARD_MAX).
  void OnGuardEmpty();
  // Whether an exchange with another indicator than nAddress still waits for a late reply, whose
  // bytes may be on the line when a request to nAddress would go out.
  bool IsWaitingBesides(qint32 nAddress, Clock::time_point tNow) const;
  // Whether an exchange with another indicator than nAddress still waits for a late reply of the
  // line's shape.
  bool IsLineAwaitedBesides(qint32 nAddress, QByteArrayView line, Clock::time_point tNow) const;
  // The address of the exchange that ended last; -1 before any.
  qint32 GetLastAddress() const { return m_last.m_nAddress; }
  // Bytes that came outside any exchange, the last of them at tArrival: each line goes to the
  // oldest exchange waiting for one of its shape, the rest to the exchange that gave up last, or
  // to no exchange (shown as traffic) when the last one was answered.
  void TakeStray(const QByteArray& bytes, Clock::time_point tArrival);
  // A line (framed without STX and CR, or a status line without CR LF) of a reply that is not the
  // current exchange's, which it read instead of its own.
  void TakeOtherLine(const QByteArray& line, Clock::time_point tNow, bool bFramed = true);
  // The raw reply of an exchange of nType without the lines (STX .. CR LF) of another kind's reply,
  // which are taken as by TakeOtherLine.
  QByteArray TakeOtherLines(qint32 nType, const QByteArray& reply, Clock::time_point tNow);
  // The late replies collected, in order of arrival, each a request with m_bLate set (bytes of no
  // exchange as a listening one); empties the collection.
  std::vector<CLineRequest> TakeCollected();
  // The line went off-line: nothing that was waiting belongs to anyone any more.
  void Reset();

private:
  // An exchange that may own bytes that arrive later.
  struct COwner
  {
    qint32 m_nAddress = -1;
    qint32 m_nType = 0;
    Clock::time_point m_tSend;
    bool m_bConfigured = false;
  };

  // Whether the owner's indicator may still answer late: heard from within LATE_ALIVE_WINDOW, or
  // configured and the line young.
  bool MayBeLate(const COwner& owner, Clock::time_point tNow) const;
  // The owner of a late line that no exchange took as its own, fallback when nothing waits for one
  // of its shape; the owner found stops waiting, with the older exchanges of its indicator.
  COwner OwnerOfLine(QByteArrayView line, const COwner& fallback, Clock::time_point tNow);
  void Collect(const COwner& owner, qint32 nType, const QByteArray& bytes, Clock::time_point tNow);
  // Hears from nAddress at tNow: it is alive.
  void Heard(qint32 nAddress, Clock::time_point tNow);

  Clock::time_point m_tOpened;
  // How long after a late printout line the next one still continues that printout: two of the
  // longest lines at the line's speed.
  Clock::duration m_lineRun{};
  COwner m_current; // the exchange in progress or ended last
  COwner m_last;    // the exchange that ended last
  COwner m_stray;   // the exchange that ended last, when it gave up
  COwner m_gaveUp;  // the last exchange that gave up
  // The exchanges that gave up while their indicator may still answer, oldest first.
  std::deque<COwner> m_waiting;
  // The owner of the last late printout line and when it came; its next lines follow it.
  COwner m_printoutRun;
  Clock::time_point m_tPrintoutRun;
  std::array<std::optional<Clock::time_point>, 100> m_atHeard; // when each address last answered
  std::array<qint64, 100> m_anLateMs{};                        // the longest lateness seen, ms
  std::array<qint64, 100> m_anGrownMs{};                       // guards grown by OnGuardEmpty, ms
  qint64 m_nGuardMs = 0;                                       // the length of the last guard given, ms
  std::vector<CLineRequest> m_collected;
};
