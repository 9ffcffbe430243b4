/*
 * Presents the line's health table as rows, with m_addresses fixing which address stands in which
 * row. A change to one indicator only marks its address in m_dirty, and the timer has Flush
 * announce the marked rows together, so a busy line does not repaint the view for every exchange.
 * A change in the set of indicators goes through Rebuild, which resets the model at once. Cell
 * values are read from the health table at the moment a view asks for them.
 */
#include "gui/line/IndicatorsModel.h"

#include "core/health/EventTexts.h"
#include "core/health/LineHealth.h"
#include "gui/app/GuiStrings.h"

#include <QBrush>
#include <QColor>
#include <QTimerEvent>

CIndicatorsModel::CIndicatorsModel(CLineHealth* pHealth, QObject* pParent)
    : QAbstractTableModel(pParent), m_pHealth(pHealth), m_fnNow([] { return QDateTime::currentDateTime(); })
{
  if (pHealth) {
    // A set, so an address that changes many times between two ticks is announced once.
    connect(pHealth, &CLineHealth::RowChanged, this, [this](int nAddress) { m_dirty.insert(nAddress); });
    connect(pHealth, &CLineHealth::IndicatorsChanged, this, &CIndicatorsModel::Rebuild);
    // The QPointer is already null when destroyed is emitted, so Rebuild takes its empty branch.
    connect(pHealth, &QObject::destroyed, this, &CIndicatorsModel::Rebuild);
  }
  Rebuild();
  m_timer.start(INDICATORS_REFRESH_MS, this);
}

void CIndicatorsModel::Rebuild()
{
  beginResetModel();
  m_addresses = m_pHealth ? m_pHealth->GetAddresses() : QList<int>();
  // A reset makes the views read everything again, so changes still waiting need no announcement.
  m_dirty.clear();
  endResetModel();
}

void CIndicatorsModel::Flush()
{
  for (int nAddress : std::as_const(m_dirty)) {
    const int nRow = GetRow(nAddress);
    // An address without a row is skipped, since its change may have been collected for an
    // indicator not in the list.
    if (nRow >= 0)
      emit dataChanged(index(nRow, 0), index(nRow, INDICATORS_COL_COUNT - 1));
  }
  m_dirty.clear();
}

void CIndicatorsModel::timerEvent(QTimerEvent* pEvent)
{
  if (pEvent->timerId() != m_timer.timerId())
    return QAbstractTableModel::timerEvent(pEvent);
  Flush();
  // An age grows without any change in the health table, so the whole column is announced on each
  // tick. With no rows, the last row would be -1 and give an invalid index.
  if (!m_addresses.isEmpty())
    emit dataChanged(index(0, INDICATORS_COL_LAST_REPLY), index(rowCount() - 1, INDICATORS_COL_LAST_REPLY));
}

int CIndicatorsModel::GetAddress(int nRow) const
{
  return nRow >= 0 && nRow < m_addresses.size() ? m_addresses.at(nRow) : 0;
}

int CIndicatorsModel::GetRow(int nAddress) const
{
  return static_cast<int>(m_addresses.indexOf(nAddress));
}

int CIndicatorsModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(m_addresses.size());
}

int CIndicatorsModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : INDICATORS_COL_COUNT;
}

QVariant CIndicatorsModel::data(const QModelIndex& index, int nRole) const
{
  // The row is looked up by address on each call, so a null result has to be handled even for a
  // row the model still lists.
  const CIndicatorHealth* pRow = m_pHealth ? m_pHealth->GetRow(GetAddress(index.row())) : nullptr;
  if (!pRow)
    return {};
  if (nRole == Qt::TextAlignmentRole) {
    // Depends on the column order: from the last reply onward the columns hold ages and counts. A
    // text column added after that point would be aligned right as well.
    const bool bNumber =
        index.column() == INDICATORS_COL_ADDRESS || index.column() >= INDICATORS_COL_LAST_REPLY;
    return QVariant::fromValue(Qt::AlignVCenter | (bNumber ? Qt::AlignRight : Qt::AlignLeft));
  }
  if (nRole == Qt::ForegroundRole && index.column() == INDICATORS_COL_STATE) {
    // The states an operator has to act on stand out from the rest.
    if (pRow->m_nState == HEALTH_COMM_ERROR)
      return QBrush(QColor(0xb0, 0x00, 0x00));
    if (pRow->m_nState == HEALTH_LATE_REPLIES)
      return QBrush(QColor(0x9a, 0x5b, 0x00));
    return {};
  }
  if (nRole != Qt::DisplayRole)
    return {};
  const QDateTime now = m_fnNow();
  switch (index.column()) {
  case INDICATORS_COL_ADDRESS:
    return CEventTexts::Address(pRow->m_nAddress);
  case INDICATORS_COL_NAME:
    return pRow->m_strName;
  case INDICATORS_COL_STATE:
    return CIndicatorHealth::StateText(pRow->m_nState);
  case INDICATORS_COL_SINCE:
    return TimeText(pRow->m_since, now);
  case INDICATORS_COL_LAST_REPLY:
    return AgeText(pRow->m_lastGood, now);
  case INDICATORS_COL_EXCHANGES:
    return QString::number(pRow->m_nExchanges);
  case INDICATORS_COL_FAILURES:
    return QString::number(pRow->m_nFailures);
  case INDICATORS_COL_LATE:
    return QString::number(pRow->m_nLateReplies);
  case INDICATORS_COL_RECORDS:
    // Counts for the clock's current day, so the figure starts afresh when the date changes.
    return QString::number(pRow->GetRecordsOn(now.date()));
  default:
    return {};
  }
}

QVariant CIndicatorsModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
  if (orientation != Qt::Horizontal || nRole != Qt::DisplayRole || nSection < 0 ||
      nSection >= INDICATORS_COL_COUNT)
    return QAbstractTableModel::headerData(nSection, orientation, nRole);
  // Relies on the header string ids following each other in the order of IndicatorsColumn.
  return GuiString(IDS_INDICATORS_COL_ADDRESS + nSection);
}

QString CIndicatorsModel::AgeText(const QDateTime& then, const QDateTime& now)
{
  if (!then.isValid())
    return GuiString(IDS_AGE_NONE);
  // A time ahead of now, as after the clock is set back, counts as 0 seconds instead of a negative
  // age.
  const qint64 nSeconds = std::max<qint64>(0, then.secsTo(now));
  if (nSeconds < 60)
    return GuiString(IDS_AGE_SECONDS).arg(nSeconds);
  if (nSeconds < 3600)
    return GuiString(IDS_AGE_MINUTES).arg(nSeconds / 60);
  // The divisions round down: 59 s stays in seconds, 60 s is 1 min, 3599 s is 59 min and 7300 s is
  // 2 h.
  return GuiString(IDS_AGE_HOURS).arg(nSeconds / 3600);
}

QString CIndicatorsModel::TimeText(const QDateTime& time, const QDateTime& now)
{
  if (!time.isValid())
    return GuiString(IDS_AGE_NONE);
  // The calendar day decides, not the distance: 23:59:59 seen two seconds later, after midnight,
  // already shows its date.
  return time.toString(time.date() == now.date() ? QStringLiteral("HH:mm:ss")
                                                 : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
