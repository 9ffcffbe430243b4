#pragma once

#include "core/line/PrintoutRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class CScale;
class CWeightValue;

// Decoders of the indicator's replies. They are pure functions of the reply bytes: any length and
// any byte values (NUL included, no terminator needed) are safe, and nothing outside the given
// record or value is touched.

// Results of DecodeLimitsReply besides 0 (all well).
constexpr int LINE_LIMITS_BAD_LENGTH = -1;
constexpr int LINE_LIMITS_BAD_FRAME = 1;
constexpr int LINE_LIMITS_BAD_UNDER = 2;
constexpr int LINE_LIMITS_BAD_OVER = 3;
constexpr int LINE_LIMITS_BAD_TARE = 4;

// Decodes a "?S" reply into the lamp flags (each holds its masked bit) and m_strDisplay of scale.
// CR and LF are ignored. Returns 0, or -1 when the rest is not 20 characters or a byte the
// decoder reads is not hexadecimal; on -1 scale is left as it was.
int DecodeStatusReply(const QByteArray& strReply, CScale& scale);

// Decodes a "?I" reply (29 characters with 7-character fields or 32 with 8-character ones) into
// m_under, m_over, m_tare and m_nLimitDecimals of scale. Returns 0; -1 for any other length, with
// scale left as it was; 1 when the "000," prefix or a separator is wrong (the fields are decoded
// all the same); 2, 3 or 4 when the under, over or tare field fails, the last failing one deciding.
// A field that fails is left empty and invalid.
int DecodeLimitsReply(const QByteArray& strReply, CScale& scale);

// The display text of one digit sent as two hexadecimal characters of an active-low
// seven-segment byte, e.g. "03" gives "0" and "02" gives "0."; "?" for a byte without a glyph
// and for anything that is not two hexadecimal characters.
QString DecodeSegmentByte(QByteArrayView hexPair);

// Parses one limits field (a sign character, blank or "-", then the number; for the unit "Z" the
// whole pounds, a blank and the ounces) with its unit letter K, G, L, O or Z (any case) into value.
// The pounds are read in decimal. A field without a number reads as 0. Returns false, leaving value
// empty, for an empty field or unit, a bad sign, an unknown unit, a pounds part with a unit other
// than Z, or a number too large for a double or with more than 254 decimals.
bool ParseLimitField(CWeightValue& value, QByteArrayView field, QByteArrayView unitLetter);

// Parses a printed weight: sign character (blank or "-"), number, blank, unit kg, g, lb or oz
// (any case), e.g. "    12.34 kg". Returns false, leaving value empty, for a missing number or unit,
// a bad sign, a number without digits, too large or with more than 254 decimals, or an unknown unit,
// and for a number holding anything but blanks, one sign, digits and one point.
bool ParseWeightText(CWeightValue& value, QByteArrayView text);

// The weighing records of a "Y" reply, in reply order. A record starts with each valid gross line
// and takes the tare and net lines since the previous record; lines outside STX .. CR or without
// a gross, tare or net tag are ignored.
QList<CPrintoutRecord> DecodePrintout(QByteArrayView reply);
