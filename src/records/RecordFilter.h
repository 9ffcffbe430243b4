#pragma once

#include <QString>
#include <QtGlobal>

// Which rows a query of the records database takes; every part left at its default takes all.
class CRecordFilter
{
public:
  // One indicator address, or -1 for all.
  int m_nAddress = -1;
  // One lot; a null text for every lot (an empty text is the rows without a lot).
  QString m_strLot;
  // From this UTC time in ms, inclusive, and up to this one, exclusive; -1 for no bound.
  qint64 m_nFromMs = -1;
  qint64 m_nToMs = -1;
  // Only rows after this UTC time in ms (exclusive), for a view that follows new rows; -1 for none.
  qint64 m_nAfterMs = -1;
};
