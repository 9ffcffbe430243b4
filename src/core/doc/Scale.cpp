/*
 * Keeps one indicator's record: reads and writes its stored part, copies the status or limits part
 * from another record, and bounds the polling period.
 */
#include "core/doc/Scale.h"

#include "core/doc/Archive.h"

#include <algorithm>
#include <limits>

CScale::CScale()
    : m_pView(nullptr), m_nFlags(0), m_bCommError(0), m_nRefreshMs(SCALE_DEFAULT_REFRESH_MS), m_bUnder(0),
      m_bUnder2(0), m_bOver(0), m_bOver2(0), m_bAccept(0), m_bNet(0), m_bMotion(0), m_bZero(0),
      m_bNegative(0), m_bKg(0), m_bG(0), m_bLb(0), m_bOz(0), m_nLimitDecimals(0), m_ptFrame(0, 0)
{
}

CScale::~CScale() = default;

void CScale::Serialize(CArchive& ar)
{
  // The frame position is one 8-byte block in the file; two little-endian 32-bit values are the
  // same bytes.
  if (ar.IsStoring()) {
    ar << m_strName << m_nFlags << m_nRefreshMs << static_cast<qint32>(m_ptFrame.x())
       << static_cast<qint32>(m_ptFrame.y());
    return;
  }
  // Reading goes into locals first, so an archive that throws half-way leaves the record as it
  // was.
  QString strName;
  quint32 nFlags = 0;
  quint32 nRefreshMs = 0;
  qint32 nX = 0;
  qint32 nY = 0;
  ar >> strName >> nFlags >> nRefreshMs >> nX >> nY;
  m_strName = strName;
  m_nFlags = nFlags;
  m_nRefreshMs = nRefreshMs;
  m_ptFrame = QPoint(nX, nY);
}

void CScale::AssignStatus(const CScale& source)
{
  m_bUnder = source.m_bUnder;
  m_bUnder2 = source.m_bUnder2;
  m_bOver = source.m_bOver;
  m_bOver2 = source.m_bOver2;
  m_bAccept = source.m_bAccept;
  m_bNet = source.m_bNet;
  m_bMotion = source.m_bMotion;
  m_bZero = source.m_bZero;
  m_bNegative = source.m_bNegative;
  m_bKg = source.m_bKg;
  m_bG = source.m_bG;
  m_bLb = source.m_bLb;
  m_bOz = source.m_bOz;
  m_strDisplay = source.m_strDisplay;
}

// The decimals travel with the three values, because they are needed when these limits are sent
// back; lamps and display text stay untouched.
void CScale::AssignLimits(const CScale& source)
{
  m_under = source.m_under;
  m_over = source.m_over;
  m_tare = source.m_tare;
  m_nLimitDecimals = source.m_nLimitDecimals;
}

int CScale::GetPollPeriodMs() const
{
  // The clamp works on the unsigned value before the cast, since a large rate would otherwise turn
  // negative. A stored 0 gives 10, 500 stays 500, and 3000000000 gives 2147483647.
  return static_cast<int>(std::clamp<quint32>(m_nRefreshMs, SCALE_MIN_REFRESH_MS,
                                              static_cast<quint32>(std::numeric_limits<int>::max())));
}
