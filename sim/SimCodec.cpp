/*
 * Turns weights, lamp states and messages into the text an indicator sends or shows. Weights come
 * in as kilograms and go through FromKg before they are rounded and written; pounds with ounces
 * take a further path through SplitPounds, shared by the display and the limits fields. A live
 * display takes two steps, DisplayText and then EncodeDisplay, while a fixed message takes its
 * pattern from a table; StatusString wraps either one. Nothing here keeps state, and text that
 * cannot be shown or encoded comes back empty.
 */
#include "sim/SimCodec.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double SIM_KG_PER_LB = 0.45359237;
constexpr double SIM_OZ_PER_LB = 16.0;

// Lit segments (a = bit 7 .. g = bit 1) of every glyph the indicator writes.
struct SGlyph
{
  char cGlyph;
  quint8 nSegments;
};

// Segments are stored as lit = 1 without the decimal point; SegmentByte adds the point in bit 0
// and inverts. '1' is 0x60 here and 0x9F when sent.
constexpr SGlyph SIM_GLYPHS[] = {
    {' ', 0x00}, {'-', 0x02}, {'I', 0x0C}, {'D', 0x7A}, {'0', 0xFC}, {'1', 0x60}, {'2', 0xDA},
    {'3', 0xF2}, {'4', 0x66}, {'5', 0xB6}, {'6', 0xBE}, {'7', 0xE0}, {'8', 0xFE}, {'9', 0xF6},
};

// The indicator's fixed display messages, as the bytes it sends for them.
struct SMessage
{
  const char* szPattern;
  const char* szMessage;
};

// These patterns are already inverted, so they bypass SegmentByte. Texts must match exactly,
// blanks included: "start " is found, "start" is not.
constexpr SMessage SIM_MESSAGES[] = {
    {"FFFFFF250249", "   z-s"},         {"617373FF2549", "err zs"},
    {"C1E113FF03FF", "button 0 fail"},  {"C1E113FF9FFF", "button 1 fail"},
    {"C1E113FF25FF", "button 2 fail"},  {"C1E113FF0DFF", "button 3 fail"},
    {"C1E113FF99FF", "button 4 fail"},  {"C1E113FF49FF", "button 5 fail"},
    {"C1E113FF41FF", "button 6 fail"},  {"C1E113FF1FFF", "button 7 fail"},
    {"617373FFFF03", "error 0"},        {"617373FFFF9F", "error 1"},
    {"617373FFFF25", "error 2"},        {"617373FFFF0D", "error 3"},
    {"617373FFFF99", "error 4"},        {"617373FFFF49", "error 5"},
    {"617373FFFF41", "error 6"},        {"617373FFFF1F", "error 7"},
    {"617373FFFF01", "error 8"},        {"617373FFFF09", "error 9"},
    {"8313FF617373", "un err"},         {"8503FF617373", "data output err"},
    {"1303FF6311E3", "no calibration"}, {"1303FF8313F3", "no units"},
    {"F385FF617373", "id error"},       {"49E11173E1FF", "start "},
    {"7111F3E3FF49", "fail signal"},    {"3173F313E1FF", "print "},
    {"49E103736185", "stored"},         {"F385FF738503", "id rdo"},
    {"F385FFF3E3E3", "id illegal"},     {"6161FF617373", "ee error"},
    {"F385FFF313C7", "no tolerance"},   {"73616311E3E3", "recall"},
    {"25FF6311E3FF", "zero calibr"},    {"617373FF63E3", "calibr error"},
    {"49FF6311E3FF", "s cal "},         {"617373FFE349", "low signal err"},
    {"617373FF6131", "error ep"},       {"1303FFFF8531", "no  dp"},
    {"6173730373FF", "error "},         {"E371FF020303", "lf -00"},
    {"1303FF854931", "no dsp"},         {"FF616731E189", "empty"},
    {"3B3B3B3B3B3B", "overload"},       {"C7C7C7C7C7C7", "underload"},
};

QByteArray Hex2(int nByte)
{
  // The mask matters for inverted arguments: ~0x08 is the int -9, which becomes F7 rather than a
  // signed number. The padding keeps 5 as "05".
  return QByteArray::number(nByte & 0xFF, 16).rightJustified(2, '0').toUpper();
}

// The number with nDecimals digits after the point, zero-padded in front to nWidth characters.
QByteArray ZeroPadded(double dValue, int nDecimals, int nWidth)
{
  QByteArray text = QByteArray::number(dValue, 'f', nDecimals);
  if (text.size() > nWidth) {
    const int nIntDigits = nWidth - (nDecimals > 0 ? nDecimals + 1 : 0);
    // A number too wide becomes all nines in the same layout, because losing digits would give a
    // plausible wrong value. With 2 decimals in 6 characters, 12345.67 becomes 999.99.
    text = QByteArray(nIntDigits, '9');
    if (nDecimals > 0)
      text += '.' + QByteArray(nDecimals, '9');
  }
  return text.rightJustified(nWidth, '0');
}

// Whole pounds and ounces rounded to nDecimals, the ounces carried into the pounds at 16.
void SplitPounds(double dLb, int nDecimals, qint64& nPounds, double& dOunces)
{
  const double dScale = std::pow(10.0, nDecimals);
  // Rounding the total before the split prevents a reading of 16 ounces. At 0 decimals 1.9999 lb
  // is 31.9984 oz, rounds to 32 and gives 2 lb 0 oz, not 1 lb 16 oz. The sign is dropped here, so
  // callers add it.
  const double dTotalOz = std::round(std::fabs(dLb) * SIM_OZ_PER_LB * dScale) / dScale;
  nPounds = static_cast<qint64>(std::floor(dTotalOz / SIM_OZ_PER_LB));
  dOunces = dTotalOz - static_cast<double>(nPounds) * SIM_OZ_PER_LB;
}

} // namespace

int CSimCodec::SegmentByte(QChar cGlyph, bool bPoint)
{
  for (const SGlyph& glyph : SIM_GLYPHS) {
    if (cGlyph == QLatin1Char(glyph.cGlyph))
      return ~(glyph.nSegments | (bPoint ? 0x01 : 0x00)) & 0xFF;
  }
  return -1;
}

QByteArray CSimCodec::EncodeDisplay(const QString& strDisplay)
{
  QByteArray pattern;
  for (qsizetype i = 0; i < strDisplay.size(); ++i) {
    // A point shares the position of the glyph before it, so the loop consumes both. A leading or
    // doubled point is looked up as a glyph itself and fails.
    const bool bPoint = i + 1 < strDisplay.size() && strDisplay.at(i + 1) == QLatin1Char('.');
    const int nByte = SegmentByte(strDisplay.at(i), bPoint);
    if (nByte < 0)
      return {};
    pattern += Hex2(nByte);
    if (bPoint)
      ++i;
  }
  return pattern.size() == 12 ? pattern : QByteArray();
}

QByteArray CSimCodec::MessagePattern(const QString& strMessage)
{
  for (const SMessage& message : SIM_MESSAGES) {
    if (strMessage == QLatin1String(message.szMessage))
      return message.szPattern;
  }
  return {};
}

QByteArray CSimCodec::StatusString(quint8 nLamps, const QByteArray& displayPattern, quint8 nCheck)
{
  if (displayPattern.size() != 12)
    return {};
  return Hex2(~nLamps) + displayPattern.toUpper() + "00" + Hex2(nCheck) + "00";
}

double CSimCodec::FromKg(double dKg, SimUnit eUnit)
{
  switch (eUnit) {
  case SimUnit::Kg:
    return dKg;
  case SimUnit::G:
    return dKg * 1000.0;
  case SimUnit::Lb:
  case SimUnit::LbOz:
    return dKg / SIM_KG_PER_LB;
  case SimUnit::Oz:
    return dKg / SIM_KG_PER_LB * SIM_OZ_PER_LB;
  }
  return dKg;
}

double CSimCodec::ToKg(double dValue, SimUnit eUnit)
{
  // Dividing by the size of one kilogram in the unit works because each conversion is a pure
  // factor: 500 g / 1000 is 0.5 kg.
  return dValue / FromKg(1.0, eUnit);
}

char CSimCodec::UnitLetter(SimUnit eUnit)
{
  // Indexed by the enumerator's value, so the letters must stay in the order of SimUnit.
  static constexpr char SIM_LETTERS[SIM_UNIT_COUNT] = {'K', 'G', 'L', 'O', 'Z'};
  return SIM_LETTERS[static_cast<int>(eUnit)];
}

QByteArray CSimCodec::PrintUnit(SimUnit eUnit)
{
  switch (eUnit) {
  case SimUnit::Kg:
    return "kg";
  case SimUnit::G:
    return "g";
  case SimUnit::Oz:
    return "oz";
  case SimUnit::Lb:
  case SimUnit::LbOz:
    return "lb";
  }
  return "kg";
}

QString CSimCodec::DisplayText(double dKg, SimUnit eUnit, int nDecimals)
{
  const double dValue = FromKg(dKg, eUnit);
  QString strDigits;
  if (eUnit == SimUnit::LbOz) {
    qint64 nPounds = 0;
    double dOunces = 0.0;
    SplitPounds(dValue, nDecimals, nPounds, dOunces);
    // Ounces keep two integer digits so that they can follow the pounds directly: 2 lb 5.0 oz
    // reads "205.0", not "25.0". Below one pound the pounds are left out.
    const QString strOunces = QString::number(dOunces, 'f', nDecimals)
                                  .rightJustified(nDecimals > 0 ? nDecimals + 3 : 2, QLatin1Char('0'));
    strDigits = (nPounds > 0 ? QString::number(nPounds) : QString()) + strOunces;
  } else {
    strDigits = QString::number(std::fabs(dValue), 'f', nDecimals);
  }
  // A weight that rounds to zero shows no minus sign.
  const bool bNegative = dValue < 0.0 && std::any_of(strDigits.cbegin(), strDigits.cend(), [](QChar c) {
                           return c >= QLatin1Char('1') && c <= QLatin1Char('9');
                         });
  if (bNegative)
    strDigits.prepend(QLatin1Char('-'));
  // Points take no position of their own, but the minus sign does. "-1234.56" makes seven
  // positions and is refused, whereas "1234.56" just fits.
  const qsizetype nPositions = strDigits.size() - strDigits.count(QLatin1Char('.'));
  if (nPositions > 6)
    return {};
  return QString(6 - nPositions, QLatin1Char(' ')) + strDigits;
}

QByteArray CSimCodec::LimitField(double dKg, SimUnit eUnit, int nDecimals, int nWidth)
{
  const double dValue = FromKg(dKg, eUnit);
  const char cSign = dValue < 0.0 ? '-' : ' ';
  if (eUnit != SimUnit::LbOz)
    return cSign + ZeroPadded(std::fabs(dValue), nDecimals, nWidth - 1);
  qint64 nPounds = 0;
  double dOunces = 0.0;
  SplitPounds(dValue, nDecimals, nPounds, dOunces);
  const QByteArray ounces = ZeroPadded(dOunces, nDecimals, nDecimals > 0 ? nDecimals + 3 : 2);
  // The 2 stands for the sign and the blank. With width 8 and 1 decimal the ounces take 4, leaving
  // 2 for pounds capped at 99, so 2 lb 5 oz becomes " 02 05.0".
  const int nPoundWidth = nWidth - 2 - static_cast<int>(ounces.size());
  const qint64 nMaxPounds = static_cast<qint64>(std::pow(10.0, nPoundWidth)) - 1;
  return cSign + QByteArray::number(std::min(nPounds, nMaxPounds)).rightJustified(nPoundWidth, '0') + ' ' +
         ounces;
}

QByteArray CSimCodec::LimitsString(double dUnderKg, double dOverKg, double dTareKg, SimUnit eUnit,
                                   int nDecimals, bool bLong)
{
  const int nWidth = bLong ? 8 : 7;
  return "000," + LimitField(dUnderKg, eUnit, nDecimals, nWidth) + ',' +
         LimitField(dOverKg, eUnit, nDecimals, nWidth) + ',' + LimitField(dTareKg, eUnit, nDecimals, nWidth) +
         ',' + UnitLetter(eUnit);
}

QByteArray CSimCodec::PrintoutLine(double dKg, SimUnit eUnit, int nDecimals, char cTag)
{
  const double dValue = FromKg(dKg, eUnit);
  // Padding does not shorten, so a number over 7 characters makes the line longer.
  const QByteArray number = QByteArray::number(std::fabs(dValue), 'f', nDecimals).rightJustified(7, ' ');
  const char cSign = dValue < 0.0 && number.trimmed().toDouble() != 0.0 ? '-' : ' ';
  // The brackets make the sign join the byte array first; '\x02' + cSign alone would add two
  // characters as integers.
  return '\x02' + (cSign + number) + ' ' + PrintUnit(eUnit) + ' ' + cTag + " \r\n";
}
