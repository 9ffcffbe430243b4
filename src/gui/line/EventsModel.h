#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QPointer>
#include <functional>

class CEventEntry;
class CEventLog;

enum EventsColumn : int {
  EVENTS_COL_TIME,
  EVENTS_COL_TEXT,
  EVENTS_COL_COUNT,
};

// A document's event log as rows for a view, oldest first; an entry the log adds comes as a new
// last row, and the first row goes when the log drops its oldest. A log that goes away leaves the
// model empty.
class CEventsModel : public QAbstractTableModel
{
  Q_OBJECT

public:
  explicit CEventsModel(CEventLog* pLog, QObject* pParent = nullptr);

  // The entry of a row, or null.
  const CEventEntry* GetEntry(int nRow) const;
  // "2026-03-02 08:00:01  07 Mixer: communication error": a row as text, with its date.
  QString RowText(int nRow) const;
  // The clock the time column is made against: times of its day show without their date.
  void SetClock(std::function<QDateTime()> fnNow) { m_fnNow = std::move(fnNow); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
  QVariant headerData(int nSection, Qt::Orientation orientation, int nRole = Qt::DisplayRole) const override;

private:
  void OnAdded();

  QPointer<CEventLog> m_pLog;
  std::function<QDateTime()> m_fnNow;
  qsizetype m_nRows = 0;
};
