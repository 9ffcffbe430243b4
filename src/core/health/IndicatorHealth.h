#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// How an indicator is doing, as the operator's overview shows it.
enum IndicatorState : int {
  HEALTH_OK = 0,           // its last exchange was answered in time
  HEALTH_COMM_ERROR = 1,   // it does not answer, or its replies do not decode
  HEALTH_LATE_REPLIES = 2, // it answers, but after its exchanges gave up
  HEALTH_OFFLINE = 3,      // the line is not on-line, so nobody asks it
};

// One row of the line's health table: the state of one configured indicator and its counts since
// the line last came on-line. CLineHealth keeps the rows and moves them from state to state.
class CIndicatorHealth
{
public:
  // The records counted for date; 0 when the count belongs to another day.
  int GetRecordsOn(const QDate& date) const { return date == m_recordsDate ? m_nRecords : 0; }
  // The state's text: "ok", "communication error", "late replies", "off-line".
  static QString StateText(int nState);

  int m_nAddress = 0;
  QString m_strName;
  int m_nState = HEALTH_OFFLINE; // an IndicatorState
  QDateTime m_since;             // when it took this state
  QDateTime m_lastGood;          // its last reply in time; invalid while there was none
  quint64 m_nExchanges = 0;      // exchanges finished since the line came on-line
  quint64 m_nFailures = 0;       // of them unanswered or undecodable
  quint64 m_nLateReplies = 0;    // replies that came after their exchange gave up
  int m_nRecords = 0;            // printout records on m_recordsDate
  QDate m_recordsDate;
  // Failed exchanges since its last reply of any kind, in time or late.
  int m_nSilentExchanges = 0;
};
