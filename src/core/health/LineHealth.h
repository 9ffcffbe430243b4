#pragma once

#include "core/health/IndicatorHealth.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class CEventLog;

// The line's own state.
enum LineHealthState : int {
  LINE_HEALTH_OFFLINE = 0, // not on-line, by the user's choice or because opening failed
  LINE_HEALTH_ONLINE = 1,
  LINE_HEALTH_LOST = 2, // on-line, but the port went away
};

// What an exchange told about its indicator.
enum ExchangeOutcome : int {
  EXCHANGE_ANSWERED = 0, // a reply in time that decodes
  EXCHANGE_FAILED = 1,   // no reply, or one that does not decode
  EXCHANGE_EMPTY = 2,    // nothing to tell, as a printout query with nothing printed
};

// After this many failed exchanges without any reply, an indicator seen answering late counts as
// not answering at all.
constexpr int HEALTH_LATE_SILENCE = 3;

// The line's health table: one row per configured indicator in address order, the line's state and
// port, and how many indicators do not answer. The document feeds it what it sees; every change of
// an indicator's or the line's state is also written to the event log given, with its text from
// CEventTexts. Times are the caller's, so that a test can give its own. User-interface thread.
class CLineHealth : public QObject
{
  Q_OBJECT

public:
  // pEvents (may be null) must outlive the table.
  explicit CLineHealth(CEventLog* pEvents, QObject* pParent = nullptr);

  // The configured indicators by address with their names. Rows of addresses that stay keep their
  // state and counts (a new name is taken); new rows start off-line, or ok while on-line; rows of
  // addresses not given go. Emits IndicatorsChanged when the set of addresses changed, RowChanged
  // for a row whose name changed, LineChanged when the count of failing ones did.
  void SetIndicators(const QMap<int, QString>& names, const QDateTime& now);
  // The port text (CEventTexts::PortText); LineChanged when it differs.
  void SetPort(const QString& strPortText);
  // A new line state. Coming on-line from off-line starts the counts anew and makes every row ok;
  // going off-line or losing the line makes every row off-line. Losing the line is logged
  // (EVENT_LINE_LOST), coming back on-line from lost too (EVENT_LINE_REOPENED). LineChanged and
  // RowChanged as things change; nothing when the state is the same.
  void SetLineState(int nState, const QDateTime& now);
  // The port could not be opened, or refused its settings: logged (EVENT_LINE_REFUSED) with
  // strDetail, the system's reason, or the port text when that is empty. The state is not changed.
  void NoteRefused(const QString& strDetail, const QDateTime& now);
  // Settings a refusal was logged for are in force after all: logged (EVENT_LINE_CONFIRMED) with
  // strDetail, which says how. The state is not changed.
  void NoteConfirmed(const QString& strDetail, const QDateTime& now);

  // One finished exchange of nAddress (an ExchangeOutcome). Counts it; a failure counts as one,
  // and turns an ok row into a communication error, a late-replies row only after
  // HEALTH_LATE_SILENCE failures in a row; an answer makes the row ok and its time the last good
  // reply. Entering a communication error is logged (EVENT_COMM_ERROR), leaving one or late replies
  // for ok too (EVENT_COMM_RECOVERED). Ignored for an address without a row or while not on-line.
  void NoteExchange(int nAddress, int nOutcome, const QDateTime& now);
  // A reply of nAddress that came after its exchange gave up: counted; the row goes to late
  // replies, which is logged (EVENT_LATE_REPLY) when it was in another state. Ignored as above.
  void NoteLateReply(int nAddress, const QDateTime& now);
  // One printout record of nAddress: counted for the day of now; the count of another day is
  // dropped first. Ignored for an address without a row.
  void NoteRecord(int nAddress, const QDateTime& now);

  // The row of nAddress, or null.
  const CIndicatorHealth* GetRow(int nAddress) const;
  // The addresses with rows, ascending.
  QList<int> GetAddresses() const { return m_rows.keys(); }
  int GetIndicatorCount() const { return static_cast<int>(m_rows.size()); }
  // Rows in a communication error.
  int GetFailingCount() const { return m_nFailing; }
  int GetLineState() const { return m_nLineState; }
  QString GetPortText() const { return m_strPortText; }
  // CEventTexts::LineText of the line as it is.
  QString GetLineText() const;

signals:
  // The state, a time or a count of the row of nAddress changed.
  void RowChanged(int nAddress);
  // Rows were added or removed.
  void IndicatorsChanged();
  // The line's state, its port, or the number of failing indicators changed.
  void LineChanged();

private:
  void SetRowState(CIndicatorHealth& row, int nState, const QDateTime& now);
  void Log(int nKind, int nAddress, const QString& strText, const QDateTime& now);
  int CountFailing() const;
  void UpdateFailing();

  CEventLog* m_pEvents;
  QMap<int, CIndicatorHealth> m_rows;
  int m_nLineState = LINE_HEALTH_OFFLINE;
  QString m_strPortText;
  int m_nFailing = 0;
};
