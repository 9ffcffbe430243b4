#pragma once

// The indicator's side of the wire format: how it writes its status string, its limits string
// and its printout lines. Pure functions, kept apart from the indicator state so that each
// encoding can be checked against the protocol's own examples.

#include "sim/SimUnit.h"

#include <QByteArray>
#include <QString>

// Status byte A, as the lamps are before the byte is inverted for sending.
inline constexpr quint8 SIM_LAMP_NET = 0x80;
inline constexpr quint8 SIM_LAMP_ZERO = 0x40;
inline constexpr quint8 SIM_LAMP_MOTION = 0x20;
inline constexpr quint8 SIM_LAMP_NEGATIVE = 0x10;
inline constexpr quint8 SIM_LAMP_KG = 0x08;
inline constexpr quint8 SIM_LAMP_G = 0x04;
inline constexpr quint8 SIM_LAMP_LB = 0x02;
inline constexpr quint8 SIM_LAMP_OZ = 0x01;

// Limit byte B, sent as it is. Bit 4 tells that check weighing is on.
inline constexpr quint8 SIM_CHECK_ACCEPT = 0x20;
inline constexpr quint8 SIM_CHECK_ACTIVE = 0x10;
inline constexpr quint8 SIM_CHECK_UNDER2 = 0x08;
inline constexpr quint8 SIM_CHECK_UNDER = 0x04;
inline constexpr quint8 SIM_CHECK_OVER = 0x02;
inline constexpr quint8 SIM_CHECK_OVER2 = 0x01;

class CSimCodec
{
public:
  // The byte sent for one display position: glyph '0'..'9', '-', 'I', 'D' or ' ', with the
  // decimal point lit or not; active low. -1 for a glyph the display cannot show.
  static int SegmentByte(QChar cGlyph, bool bPoint);
  // The 12 hex characters of a display text: six glyphs, each optionally followed by '.'.
  // Empty when the text does not make exactly six positions or holds a glyph with no pattern.
  static QByteArray EncodeDisplay(const QString& strDisplay);
  // The display pattern of a message ("error 0", "overload", ...), or empty for an unknown text.
  static QByteArray MessagePattern(const QString& strMessage);
  // The 20-character status string: byte A inverted, the display pattern, "00", byte B, "00".
  // Empty when the pattern is not 12 characters.
  static QByteArray StatusString(quint8 nLamps, const QByteArray& displayPattern, quint8 nCheck);

  // A weight in kilograms expressed in a unit (pounds for lb/oz).
  static double FromKg(double dKg, SimUnit eUnit);
  static double ToKg(double dValue, SimUnit eUnit);
  // The unit letter of the limits string and the set-limits command ('K', 'G', 'L', 'O', 'Z').
  static char UnitLetter(SimUnit eUnit);
  // The unit text of the printout lines ("kg", "g", "lb", "oz"); lb/oz prints in pounds.
  static QByteArray PrintUnit(SimUnit eUnit);

  // What the display shows for a weight in kilograms, as a text for EncodeDisplay; empty when it
  // does not fit in six positions.
  static QString DisplayText(double dKg, SimUnit eUnit, int nDecimals);
  // One field of the limits string: a sign character and the number, zero-padded to nWidth
  // characters in all; lb/oz fields hold pounds, a blank and ounces. A number too large for the
  // field is written as its largest value.
  static QByteArray LimitField(double dKg, SimUnit eUnit, int nDecimals, int nWidth);
  // The limits string "000,under,over,tare,U" in the short (7-character fields) or long form.
  static QByteArray LimitsString(double dUnderKg, double dOverKg, double dTareKg, SimUnit eUnit,
                                 int nDecimals, bool bLong);
  // One printout line: STX, sign, the number right-aligned in 7, unit, tag, a blank, CR LF.
  static QByteArray PrintoutLine(double dKg, SimUnit eUnit, int nDecimals, char cTag);
};
