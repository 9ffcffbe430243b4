#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// What an entry of a document's event log tells.
enum EventKind : int {
  EVENT_COMM_ERROR = 1,       // an indicator stopped answering
  EVENT_COMM_RECOVERED = 2,   // it answers again in time
  EVENT_LATE_REPLY = 3,       // it answers, but after its exchanges gave up
  EVENT_LINE_LOST = 4,        // the port went away while on-line
  EVENT_LINE_REOPENED = 5,    // the lost port is back and open again
  EVENT_LINE_REFUSED = 6,     // the port could not be opened or refused its settings
  EVENT_OUTPUT_FAILED = 7,    // an output stopped taking records
  EVENT_OUTPUT_RECOVERED = 8, // it works again
  EVENT_OUTPUT_LOST = 9,      // records were dropped or lost
  EVENT_OUTPUT_KEPT = 10,     // records wait in the spool for the next start
  EVENT_DETECTION = 11,       // the result of an automatic detection
  EVENT_SETTINGS = 12,        // the Settings sheet was applied
  EVENT_OUTPUT_NOT_KEPT = 13, // an output's waiting records cannot be kept on disk
  EVENT_REMOTE_CONTROL = 14,  // a key or limits asked for from the web view, with the client's address
  EVENT_LINE_CONFIRMED = 15,  // line settings a refusal told of are in force after all
};

// One entry of a document's event log: when, what kind, which indicator, and the text a person
// reads, made by CEventTexts. The same entry reaches the desktop's Events window and wevo-cli's
// stderr lines and `--events`.
class CEventEntry
{
public:
  // The stable name of a kind for machine readers ("commError", "lineLost", ...); "" for a kind
  // that does not exist.
  static QString KindKey(int nKind);

  qint64 m_nSeq = 0;  // running number in its log, from 1; never reused
  QDateTime m_time;   // local time the event was seen
  int m_nKind = 0;    // an EventKind
  int m_nAddress = 0; // the indicator's address, 0 when the event is not about one
  QString m_strText;  // the whole text, address and name included where there are any
};
