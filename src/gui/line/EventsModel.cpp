/*
 * Mirrors an event log as table rows, with log entry n at row n. The model keeps its own row
 * count, m_nRows, because the log has already changed when Added arrives, while views must see
 * each removal and insertion announced step by step. Texts are read from the log on demand.
 */
#include "gui/line/EventsModel.h"

#include "core/health/EventLog.h"
#include "gui/app/GuiStrings.h"
#include "gui/line/IndicatorsModel.h"

CEventsModel::CEventsModel(CEventLog* pLog, QObject* pParent)
    : QAbstractTableModel(pParent), m_pLog(pLog), m_fnNow([] { return QDateTime::currentDateTime(); })
{
  if (!pLog)
    return;
  m_nRows = pLog->GetCount();
  connect(pLog, &CEventLog::Added, this, &CEventsModel::OnAdded);
  // The views are told to drop their rows here, since no entry can be read once the log is gone.
  connect(pLog, &QObject::destroyed, this, [this] {
    beginResetModel();
    m_nRows = 0;
    endResetModel();
  });
}

void CEventsModel::OnAdded()
{
  // The log has added its entry already; a full log dropped its oldest first.
  if (m_pLog->GetCount() == m_nRows) {
    beginRemoveRows(QModelIndex(), 0, 0);
    --m_nRows;
    endRemoveRows();
  }
  beginInsertRows(QModelIndex(), static_cast<int>(m_nRows), static_cast<int>(m_nRows));
  ++m_nRows;
  endInsertRows();
}

const CEventEntry* CEventsModel::GetEntry(int nRow) const
{
  if (!m_pLog || nRow < 0 || nRow >= m_nRows)
    return nullptr;
  // Points at the log's own entry, so it is good only as long as the log keeps that entry.
  return &m_pLog->GetAt(nRow);
}

QString CEventsModel::RowText(int nRow) const
{
  const CEventEntry* pEntry = GetEntry(nRow);
  if (!pEntry)
    return QString();
  return pEntry->m_time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") +
         pEntry->m_strText;
}

int CEventsModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(m_nRows);
}

int CEventsModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : EVENTS_COL_COUNT;
}

QVariant CEventsModel::data(const QModelIndex& index, int nRole) const
{
  const CEventEntry* pEntry = GetEntry(index.row());
  if (!pEntry || nRole != Qt::DisplayRole)
    return {};
  switch (index.column()) {
  case EVENTS_COL_TIME:
    return CIndicatorsModel::TimeText(pEntry->m_time, m_fnNow());
  case EVENTS_COL_TEXT:
    return pEntry->m_strText;
  default:
    return {};
  }
}

QVariant CEventsModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
  if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole || nSection < 0 ||
      nSection >= EVENTS_COL_COUNT)
    return QAbstractTableModel::headerData(nSection, orientation, nRole);
  // Relies on the header string ids following each other in the order of EventsColumn.
  return GuiString(IDS_EVENTS_COL_TIME + nSection);
}
