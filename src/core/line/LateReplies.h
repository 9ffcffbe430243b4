#pragma once

#include "core/line/LineRequest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <chrono>
#include <optional>
#include <vector>

// Which exchange owns the bytes no exchange is waiting for. The protocol carries no address in a
// reply, so a reply that comes after its exchange gave up would otherwise be taken by the next
// exchange, another indicator's. An indicator that has answered before may only be late when it is
// silent, so the exchange that gave up keeps the line for a guard time before another indicator's
// request goes out, and what arrives in it is that exchange's. A printout line that a status or
// limits exchange reads belongs to the last printout query that came back empty; another kind's
// line read by any exchange belongs to the last exchange that gave up. Worker side only.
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

  // The line went on-line at tOpen. A configured indicator not heard from since counts as possibly
  // alive for LATE_ALIVE_WINDOW from then: one that is late from the start is thus guarded too.
  void Start(Clock::time_point tOpen) { m_tOpened = tOpen; }
  // A request of nType goes out to nAddress at tSend: bytes from now on belong to it. bConfigured
  // when it polls a configured indicator (it carries a record).
  void OnSend(qint32 nAddress, qint32 nType, bool bConfigured, Clock::time_point tSend);
  // The exchange sent last ended: bAnswered when its indicator sent any reply of its own, bGaveUp
  // when no complete reply came (no line, or an empty printout).
  void OnExchangeEnded(bool bAnswered, bool bGaveUp, Clock::time_point tNow);
  // When the exchange that just ended gave up and its indicator has answered before, recently (or
  // is configured and the line is young, see Start): the time until which the line is kept quiet for its late
  // reply. At least base after tNow, as long as the lateness seen from that indicator so far, never more than
  // LATE_GUARD_MAX.
  std::optional<Clock::time_point> GuardDeadline(std::chrono::milliseconds base, Clock::time_point tNow);
  // The guard of the exchange that gave up last has run out with nothing: its indicator is later
  // than that guard, or gone, so its next guard is twice as long (within LATE_GUARD_MAX).
  void OnGuardEmpty();
  // The address of the exchange that ended last; -1 before any.
  qint32 GetLastAddress() const { return m_last.m_nAddress; }
  // Bytes that came outside any exchange, the last of them at tArrival: the late reply of the
  // exchange that gave up last, or bytes of no exchange (shown as traffic) when the last one was
  // answered.
  void TakeStray(const QByteArray& bytes, Clock::time_point tArrival);
  // A line of another kind's reply that an exchange read instead of its own.
  void TakeOtherLine(const QByteArray& line, Clock::time_point tNow);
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

  void Collect(const COwner& owner, qint32 nType, const QByteArray& bytes, Clock::time_point tNow);
  // Hears from nAddress at tNow: it is alive.
  void Heard(qint32 nAddress, Clock::time_point tNow);

  Clock::time_point m_tOpened;
  COwner m_current;  // the exchange in progress or ended last
  COwner m_last;     // the exchange that ended last
  COwner m_stray;    // the exchange that ended last, when it gave up
  COwner m_gaveUp;   // the last exchange that gave up
  COwner m_printout; // the last printout query that came back empty
  std::array<std::optional<Clock::time_point>, 100> m_atHeard; // when each address last answered
  std::array<qint64, 100> m_anLateMs{};                        // the longest lateness seen, ms
  std::array<qint64, 100> m_anGrownMs{};                       // guards grown by OnGuardEmpty, ms
  qint64 m_nGuardMs = 0;                                       // the length of the last guard given, ms
  std::vector<CLineRequest> m_collected;
};
