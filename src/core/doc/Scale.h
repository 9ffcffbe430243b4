#pragma once

#include "core/weight/WeightValue.h"

#include <QPoint>
#include <QString>
#include <QtGlobal>

class CArchive;
class CScaleView;

// Bits of CScale::m_nFlags; no other bit is ever set.
constexpr quint32 SCALE_CONFIGURED = 1;   // the address is in use
constexpr quint32 SCALE_DETECTED = 2;     // the last auto-detection found an indicator here
constexpr quint32 SCALE_SHOW_DISPLAY = 8; // the display window is to be shown

constexpr quint32 SCALE_DEFAULT_REFRESH_MS = 500;
// The shortest period a display polls at.
constexpr quint32 SCALE_MIN_REFRESH_MS = 10;

// The record of one bus address: the configuration the document file stores, and the live state
// of the indicator that the line's replies fill and that is never stored.
// A lamp flag counts as lit when it is non-zero; the decoder stores the masked bit (e.g. 128).
class CScale
{
public:
  CScale();
  CScale(const CScale&) = default;
  CScale& operator=(const CScale&) = default;
  virtual ~CScale();

  // Stores or loads, in this order: m_strName, m_nFlags, m_nRefreshMs, m_ptFrame (x then y, one
  // 8-byte block). Loading sets only these fields. Throws CArchiveException as CArchive does.
  virtual void Serialize(CArchive& ar);

  // Copies the status part of another record: the thirteen lamp flags and m_strDisplay.
  void AssignStatus(const CScale& source);
  // Copies the limits part of another record: m_under, m_over, m_tare and m_nLimitDecimals.
  void AssignLimits(const CScale& source);
  // The period a display polls this indicator at: m_nRefreshMs, but at least SCALE_MIN_REFRESH_MS
  // (stored rates are not checked on loading, and a zero would spin the event loop) and at most
  // what a timer takes.
  int GetPollPeriodMs() const;

  CScaleView* m_pView;  // the display while one exists; not owned
  quint32 m_nFlags;     // SCALE_CONFIGURED, SCALE_DETECTED, SCALE_SHOW_DISPLAY
  qint32 m_bCommError;  // the last exchange failed or its reply was not decodable
  QString m_strName;    // the user's name for the indicator
  quint32 m_nRefreshMs; // polling period
  qint32 m_bUnder;      // inner under lamp of the check bar
  qint32 m_bUnder2;     // outer under lamp
  qint32 m_bOver;       // inner over lamp
  qint32 m_bOver2;      // outer over lamp
  qint32 m_bAccept;
  qint32 m_bNet;
  qint32 m_bMotion;
  qint32 m_bZero;
  qint32 m_bNegative;
  qint32 m_bKg;
  qint32 m_bG;
  qint32 m_bLb;
  qint32 m_bOz;
  QString m_strDisplay; // the characters on the indicator's display
  CWeightValue m_over;  // upper limit, as last read
  CWeightValue m_under; // lower limit
  CWeightValue m_tare;
  qint32 m_nLimitDecimals; // decimals of the limit values, used when limits are sent back
  QPoint m_ptFrame;        // display frame's top-left; (0, 0) lets the window system place it
};
