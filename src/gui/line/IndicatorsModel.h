#pragma once

#include <QAbstractTableModel>
#include <QBasicTimer>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <functional>

class CLineHealth;

// Columns of the Indicators window.
enum IndicatorsColumn : int {
  INDICATORS_COL_ADDRESS,
  INDICATORS_COL_NAME,
  INDICATORS_COL_STATE,
  INDICATORS_COL_SINCE,
  INDICATORS_COL_LAST_REPLY,
  INDICATORS_COL_EXCHANGES,
  INDICATORS_COL_FAILURES,
  INDICATORS_COL_LATE,
  INDICATORS_COL_RECORDS,
  INDICATORS_COL_COUNT,
};

// How often the window catches up with the health table at most, and how often the ages move on.
constexpr int INDICATORS_REFRESH_MS = 250;

// The line's health table as rows for a view, in address order. Changes are collected and told at
// most every INDICATORS_REFRESH_MS, for the rows that changed only; the age column moves on with
// the clock. A table that goes away leaves the model empty.
class CIndicatorsModel : public QAbstractTableModel
{
  Q_OBJECT

public:
  explicit CIndicatorsModel(CLineHealth* pHealth, QObject* pParent = nullptr);

  // The clock the texts are made against; the local time unless a test sets one.
  void SetClock(std::function<QDateTime()> fnNow) { m_fnNow = std::move(fnNow); }
  // Tells the views what changed since the last time now, not at the next tick.
  void Flush();
  // The address of a row; 0 outside the rows.
  int GetAddress(int nRow) const;
  // The row of an address; -1 when it has none.
  int GetRow(int nAddress) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
  QVariant headerData(int nSection, Qt::Orientation orientation, int nRole = Qt::DisplayRole) const override;

  // "12 s", "4 min", "2 h" for the time from then to now; "-" when then is invalid.
  static QString AgeText(const QDateTime& then, const QDateTime& now);
  // "08:12:05" on the day of now, else with its date.
  static QString TimeText(const QDateTime& time, const QDateTime& now);

protected:
  void timerEvent(QTimerEvent* pEvent) override;

private:
  void Rebuild();

  QPointer<CLineHealth> m_pHealth;
  QList<int> m_addresses;
  QSet<int> m_dirty;
  QBasicTimer m_timer;
  std::function<QDateTime()> m_fnNow;
};
