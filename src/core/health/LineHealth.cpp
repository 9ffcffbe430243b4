/*
 * Keeps the health rows of the configured indicators and turns what the line reports into row
 * states, counts, signals and log entries. SetIndicators decides which rows exist, SetLineState
 * moves them all together, and the Note functions move one row by what its exchange, late reply or
 * record told. The number of failing rows is cached in m_nFailing, so whatever changes a row's
 * state or removes a row must recount it afterwards; UpdateFailing does so and emits LineChanged
 * only when the number differs.
 */
#include "core/health/LineHealth.h"

#include "core/health/EventLog.h"
#include "core/health/EventTexts.h"

CLineHealth::CLineHealth(CEventLog* pEvents, QObject* pParent) : QObject(pParent), m_pEvents(pEvents) {}

void CLineHealth::SetIndicators(const QMap<int, QString>& names, const QDateTime& now)
{
  bool bStructure = false;
  for (auto it = m_rows.begin(); it != m_rows.end();) {
    if (names.contains(it.key())) {
      ++it;
    } else {
      // Erasing returns the next row's iterator; the erased one must not be advanced.
      it = m_rows.erase(it);
      bStructure = true;
    }
  }
  for (auto it = names.cbegin(); it != names.cend(); ++it) {
    auto found = m_rows.find(it.key());
    if (found == m_rows.end()) {
      CIndicatorHealth row;
      row.m_nAddress = it.key();
      row.m_strName = it.value();
      row.m_nState = m_nLineState == LINE_HEALTH_ONLINE ? HEALTH_OK : HEALTH_OFFLINE;
      row.m_since = now;
      m_rows.insert(it.key(), row);
      bStructure = true;
    } else if (found->m_strName != it.value()) {
      found->m_strName = it.value();
      // A rename met after a row was added or removed is left to IndicatorsChanged, emitted below.
      if (!bStructure)
        emit RowChanged(it.key());
    }
  }
  if (bStructure)
    emit IndicatorsChanged();
  // Removing a row in communication error lowers the failing count, so it is taken again even when
  // no row changed state.
  UpdateFailing();
}

void CLineHealth::SetPort(const QString& strPortText)
{
  if (m_strPortText == strPortText)
    return;
  m_strPortText = strPortText;
  emit LineChanged();
}

void CLineHealth::SetLineState(int nState, const QDateTime& now)
{
  if (nState == m_nLineState)
    return;
  // The old state is needed below to tell a first opening from a return after a loss, which differ
  // in logging and in whether the counts restart.
  const int nOld = m_nLineState;
  m_nLineState = nState;
  if (nState == LINE_HEALTH_LOST)
    Log(EVENT_LINE_LOST, 0, CEventTexts::LineLost(m_strPortText), now);
  else if (nState == LINE_HEALTH_ONLINE && nOld == LINE_HEALTH_LOST)
    Log(EVENT_LINE_REOPENED, 0, CEventTexts::LineReopened(m_strPortText), now);
  for (CIndicatorHealth& row : m_rows) {
    if (nState == LINE_HEALTH_ONLINE) {
      // The counts tell about this opening of the line; a line back from lost goes on counting.
      if (nOld == LINE_HEALTH_OFFLINE) {
        row.m_nExchanges = 0;
        row.m_nFailures = 0;
        row.m_nLateReplies = 0;
      }
      // Failures from before the interruption must not count towards HEALTH_LATE_SILENCE, so this
      // restarts even when the other counts go on.
      row.m_nSilentExchanges = 0;
      SetRowState(row, HEALTH_OK, now);
    } else {
      // When a lost line is then taken off-line, the rows are off-line already and keep the time
      // they first became so.
      SetRowState(row, HEALTH_OFFLINE, now);
    }
    emit RowChanged(row.m_nAddress);
  }
  // Set directly rather than by UpdateFailing, which could emit LineChanged a second time. No row
  // is in communication error after the loop, so this gives 0.
  m_nFailing = CountFailing();
  emit LineChanged();
}

void CLineHealth::NoteRefused(const QString& strDetail, const QDateTime& now)
{
  Log(EVENT_LINE_REFUSED, 0, CEventTexts::LineRefused(strDetail.isEmpty() ? m_strPortText : strDetail), now);
}

void CLineHealth::NoteConfirmed(const QString& strDetail, const QDateTime& now)
{
  Log(EVENT_LINE_CONFIRMED, 0, CEventTexts::LineConfirmed(strDetail), now);
}

void CLineHealth::NoteExchange(int nAddress, int nOutcome, const QDateTime& now)
{
  auto it = m_rows.find(nAddress);
  if (it == m_rows.end() || m_nLineState != LINE_HEALTH_ONLINE)
    return;
  CIndicatorHealth& row = *it;
  // EXCHANGE_EMPTY is counted here and changes nothing else: it neither clears the silent count
  // nor proves a recovery.
  ++row.m_nExchanges;
  if (nOutcome == EXCHANGE_FAILED) {
    ++row.m_nFailures;
    ++row.m_nSilentExchanges;
    // An ok row fails at once, while a late one is given time: after a late reply the silent count
    // is 0, failures one and two leave the state alone, and the third makes it a communication
    // error. A row already in error only counts, so a long silence is logged once.
    if (row.m_nState == HEALTH_OK ||
        (row.m_nState == HEALTH_LATE_REPLIES && row.m_nSilentExchanges >= HEALTH_LATE_SILENCE)) {
      SetRowState(row, HEALTH_COMM_ERROR, now);
      Log(EVENT_COMM_ERROR, nAddress, CEventTexts::CommError(nAddress, row.m_strName), now);
    }
  } else if (nOutcome == EXCHANGE_ANSWERED) {
    row.m_nSilentExchanges = 0;
    row.m_lastGood = now;
    if (row.m_nState != HEALTH_OK) {
      SetRowState(row, HEALTH_OK, now);
      Log(EVENT_COMM_RECOVERED, nAddress, CEventTexts::Recovered(nAddress, row.m_strName), now);
    }
  }
  emit RowChanged(nAddress);
  UpdateFailing();
}

void CLineHealth::NoteLateReply(int nAddress, const QDateTime& now)
{
  auto it = m_rows.find(nAddress);
  if (it == m_rows.end() || m_nLineState != LINE_HEALTH_ONLINE)
    return;
  CIndicatorHealth& row = *it;
  ++row.m_nLateReplies;
  // Even a late reply shows that the indicator is alive, so the silence starts over. A row in
  // communication error also moves to late replies and leaves the failing count.
  row.m_nSilentExchanges = 0;
  if (row.m_nState != HEALTH_LATE_REPLIES) {
    SetRowState(row, HEALTH_LATE_REPLIES, now);
    Log(EVENT_LATE_REPLY, nAddress, CEventTexts::LateReply(nAddress), now);
  }
  emit RowChanged(nAddress);
  UpdateFailing();
}

void CLineHealth::NoteRecord(int nAddress, const QDateTime& now)
{
  auto it = m_rows.find(nAddress);
  // Unlike exchanges, records are counted whatever the line's state.
  if (it == m_rows.end())
    return;
  // A new row's date is null and differs from any valid day, so its first record passes here too.
  // After 5 records yesterday, today's first gives 1.
  if (it->m_recordsDate != now.date()) {
    it->m_recordsDate = now.date();
    it->m_nRecords = 0;
  }
  ++it->m_nRecords;
  emit RowChanged(nAddress);
}

const CIndicatorHealth* CLineHealth::GetRow(int nAddress) const
{
  auto it = m_rows.constFind(nAddress);
  // The pointer leads into m_rows, so it must not be kept past a SetIndicators call that may
  // remove the row.
  return it == m_rows.cend() ? nullptr : &*it;
}

QString CLineHealth::GetLineText() const
{
  return CEventTexts::LineText(m_strPortText, m_nLineState, m_nFailing, GetIndicatorCount());
}

void CLineHealth::SetRowState(CIndicatorHealth& row, int nState, const QDateTime& now)
{
  if (row.m_nState == nState)
    return;
  row.m_nState = nState;
  row.m_since = now;
}

void CLineHealth::Log(int nKind, int nAddress, const QString& strText, const QDateTime& now)
{
  if (m_pEvents)
    m_pEvents->Add(nKind, nAddress, strText, now);
}

int CLineHealth::CountFailing() const
{
  int nFailing = 0;
  for (const CIndicatorHealth& row : m_rows) {
    if (row.m_nState == HEALTH_COMM_ERROR)
      ++nFailing;
  }
  return nFailing;
}

void CLineHealth::UpdateFailing()
{
  const int nFailing = CountFailing();
  if (nFailing == m_nFailing)
    return;
  m_nFailing = nFailing;
  emit LineChanged();
}
