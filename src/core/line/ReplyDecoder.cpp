#include "core/line/ReplyDecoder.h"

#include "core/doc/Scale.h"
#include "core/line/DisplayMessages.h"
#include "core/line/RequestText.h"
#include "core/weight/WeightValue.h"

#include <array>
#include <charconv>
#include <limits>

namespace {

constexpr qsizetype LINE_STATUS_LENGTH = 20;
constexpr qsizetype LINE_LIMITS_SHORT_LENGTH = 29;
constexpr qsizetype LINE_LIMITS_LONG_LENGTH = 32;
// m_nDecimals is 8 bits wide and 255 marks an empty value.
constexpr int LINE_MAX_DECIMALS = 254;

int HexDigit(char ch)
{
  if (ch >= '0' && ch <= '9')
    return ch - '0';
  if (ch >= 'a' && ch <= 'f')
    return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F')
    return ch - 'A' + 10;
  return -1;
}

// The byte written as two hexadecimal characters, or -1 when they are not.
int HexByte(QByteArrayView hexPair)
{
  if (hexPair.size() != 2)
    return -1;
  const int nHigh = HexDigit(hexPair[0]);
  const int nLow = HexDigit(hexPair[1]);
  return nHigh < 0 || nLow < 0 ? -1 : nHigh * 16 + nLow;
}

bool IsDigit(char ch)
{
  return ch >= '0' && ch <= '9';
}

bool IsSpace(char ch)
{
  return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

// Digits after the last point of a number text; 0 without a point.
int DecimalsOf(QByteArrayView text)
{
  const qsizetype nPoint = text.lastIndexOf('.');
  return nPoint < 0 ? 0 : static_cast<int>(text.size() - 1 - nPoint);
}

// A printed number field is blanks, at most one sign, digits with at most one point, then blanks:
// a garbled digit ("0.b0", "214.1t") must not pass as the weight read before it.
bool IsPrintedNumber(QByteArrayView text)
{
  qsizetype nPos = 0;
  while (nPos < text.size() && text[nPos] == ' ')
    ++nPos;
  if (nPos < text.size() && (text[nPos] == '+' || text[nPos] == '-'))
    ++nPos;
  bool bPoint = false;
  for (; nPos < text.size() && text[nPos] != ' '; ++nPos) {
    if (text[nPos] == '.' && !bPoint)
      bPoint = true;
    else if (!IsDigit(text[nPos]))
      return false;
  }
  while (nPos < text.size() && text[nPos] == ' ')
    ++nPos;
  return nPos == text.size();
}

enum class NumberRead { NONE, OK, TOO_LARGE };

// Reads the fixed-point number at the start of text as formatted input does: leading white space,
// an optional sign, digits with an optional point; what follows is ignored. The C locale's point is
// used whatever the process locale is, and exponents are not part of the indicator's numbers.
NumberRead ReadNumber(QByteArrayView text, double& dValue)
{
  qsizetype nPos = 0;
  while (nPos < text.size() && IsSpace(text[nPos]))
    ++nPos;
  bool bNegative = false;
  if (nPos < text.size() && (text[nPos] == '+' || text[nPos] == '-')) {
    bNegative = text[nPos] == '-';
    ++nPos;
  }
  if (nPos >= text.size() || !(IsDigit(text[nPos]) || text[nPos] == '.'))
    return NumberRead::NONE;
  double dRead = 0.0;
  const char* pBegin = text.data() + nPos;
  const auto result = std::from_chars(pBegin, text.data() + text.size(), dRead, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range)
    return NumberRead::TOO_LARGE;
  if (result.ec != std::errc())
    return NumberRead::NONE;
  dValue = bNegative ? -dRead : dRead;
  return NumberRead::OK;
}

// The whole pounds of a composite limit, read in decimal: the indicator pads pounds with zeros,
// and "08" means eight pounds, not an octal number. Saturates far beyond any real weight.
qint32 ReadPounds(QByteArrayView digits)
{
  constexpr qint32 nMax = std::numeric_limits<qint32>::max();
  qint32 nPounds = 0;
  for (qsizetype nPos = 0; nPos < digits.size() && IsDigit(digits[nPos]); ++nPos) {
    const int nDigit = digits[nPos] - '0';
    if (nPounds > (nMax - nDigit) / 10)
      return nMax;
    nPounds = nPounds * 10 + nDigit;
  }
  return nPounds;
}

int LimitUnitCode(QByteArrayView unitLetter)
{
  static constexpr std::array<const char*, 5> letters = {"K", "G", "L", "O", "Z"};
  for (int nUnit = 0; nUnit < static_cast<int>(letters.size()); ++nUnit) {
    if (unitLetter.compare(letters[nUnit], Qt::CaseInsensitive) == 0)
      return nUnit;
  }
  return -1;
}

int PrintedUnitCode(QByteArrayView unitText)
{
  static constexpr std::array<const char*, 4> units = {"KG", "G", "LB", "OZ"};
  for (int nUnit = 0; nUnit < static_cast<int>(units.size()); ++nUnit) {
    if (unitText.compare(units[nUnit], Qt::CaseInsensitive) == 0)
      return nUnit;
  }
  return -1;
}

// Fills value as a successful decode does; the texts are kept as the indicator sent them.
void StoreDecoded(CWeightValue& value, double dNumber, qint32 nPounds, int nUnit, QByteArrayView number,
                  QByteArrayView unit, int nDecimals)
{
  value.m_dValue = dNumber;
  value.m_nPounds = nPounds;
  value.m_nUnit = static_cast<quint8>(nUnit);
  value.m_strNumber = QString::fromLatin1(number);
  value.m_strUnit = QString::fromLatin1(unit);
  value.m_nDecimals = static_cast<quint8>(nDecimals);
  value.m_bValid = 1;
  value.ToKg();
}

} // namespace

QString DecodeSegmentByte(QByteArrayView hexPair)
{
  const int nByte = HexByte(hexPair);
  if (nByte < 0)
    return QStringLiteral("?");
  const int nLit = ~nByte & 0xFF;
  QString strGlyph;
  switch (nLit & 0xFE) {
  case 0x00:
    strGlyph = QStringLiteral("  ");
    break;
  case 0x02:
    strGlyph = QStringLiteral("-");
    break;
  case 0x0C:
    strGlyph = QStringLiteral("I");
    break;
  case 0x60:
    strGlyph = QStringLiteral("1");
    break;
  case 0x66:
    strGlyph = QStringLiteral("4");
    break;
  case 0x7A:
    strGlyph = QStringLiteral("D");
    break;
  case 0xB6:
    strGlyph = QStringLiteral("5");
    break;
  case 0xBE:
    strGlyph = QStringLiteral("6");
    break;
  case 0xDA:
    strGlyph = QStringLiteral("2");
    break;
  case 0xE0:
    strGlyph = QStringLiteral("7");
    break;
  case 0xF2:
    strGlyph = QStringLiteral("3");
    break;
  case 0xF6:
    strGlyph = QStringLiteral("9");
    break;
  case 0xFC:
    strGlyph = QStringLiteral("0");
    break;
  case 0xFE:
    strGlyph = QStringLiteral("8");
    break;
  default:
    strGlyph = QStringLiteral("?");
    break;
  }
  if (nLit & 0x01)
    strGlyph += u'.';
  return strGlyph;
}

int DecodeStatusReply(const QByteArray& strReply, CScale& scale)
{
  QByteArray strText = strReply;
  strText.removeIf([](char ch) { return ch == LINE_CR || ch == LINE_LF; });
  if (strText.size() != LINE_STATUS_LENGTH)
    return -1;
  const QByteArrayView text(strText);
  const QByteArrayView display = text.sliced(2, 12);
  // A garbled reply must not light lamps at random: every pair read below has to be hexadecimal.
  for (qsizetype nPos = 0; nPos < display.size(); nPos += 2) {
    if (HexByte(display.sliced(nPos, 2)) < 0)
      return -1;
  }
  const int nStatus = HexByte(text.sliced(0, 2));
  const int nLimits = HexByte(text.sliced(16, 2));
  if (nStatus < 0 || nLimits < 0)
    return -1;

  const int nLamps = ~nStatus & 0xFF;
  scale.m_bNet = nLamps & 0x80;
  scale.m_bZero = nLamps & 0x40;
  scale.m_bMotion = nLamps & 0x20;
  scale.m_bNegative = nLamps & 0x10;
  scale.m_bKg = nLamps & 0x08;
  scale.m_bG = nLamps & 0x04;
  scale.m_bLb = nLamps & 0x02;
  scale.m_bOz = nLamps & 0x01;

  scale.m_bAccept = nLimits & 0x20;
  scale.m_bUnder2 = nLimits & 0x08;
  scale.m_bUnder = nLimits & 0x04;
  scale.m_bOver = nLimits & 0x02;
  scale.m_bOver2 = nLimits & 0x01;

  if (const char* pszMessage = FindDisplayMessage(display)) {
    scale.m_strDisplay = QString::fromLatin1(pszMessage);
    return 0;
  }
  QString strDisplay;
  for (qsizetype nPos = 0; nPos < display.size(); nPos += 2)
    strDisplay += DecodeSegmentByte(display.sliced(nPos, 2));
  scale.m_strDisplay = strDisplay;
  return 0;
}

int DecodeLimitsReply(const QByteArray& strReply, CScale& scale)
{
  qsizetype nWidth = 0;
  if (strReply.size() == LINE_LIMITS_SHORT_LENGTH)
    nWidth = 7;
  else if (strReply.size() == LINE_LIMITS_LONG_LENGTH)
    nWidth = 8;
  else
    return LINE_LIMITS_BAD_LENGTH;
  const qsizetype nLong = nWidth - 7;
  const QByteArrayView reply(strReply);
  const QByteArrayView unitLetter = reply.last(1);
  const QByteArrayView under = reply.sliced(4, nWidth);
  const QByteArrayView over = reply.sliced(12 + nLong, nWidth);
  const QByteArrayView tare = reply.sliced(20 + 2 * nLong, nWidth);

  int nResult = 0;
  if (!reply.startsWith("000,") || reply[11 + nLong] != ',' || reply[19 + 2 * nLong] != ',' ||
      reply[27 + 3 * nLong] != ',')
    nResult = LINE_LIMITS_BAD_FRAME;
  if (!ParseLimitField(scale.m_under, under, unitLetter))
    nResult = LINE_LIMITS_BAD_UNDER;
  if (!ParseLimitField(scale.m_over, over, unitLetter))
    nResult = LINE_LIMITS_BAD_OVER;
  if (!ParseLimitField(scale.m_tare, tare, unitLetter))
    nResult = LINE_LIMITS_BAD_TARE;
  const qsizetype nPoint = under.indexOf('.');
  scale.m_nLimitDecimals = nPoint < 0 ? 0 : static_cast<qint32>(nWidth - 1 - nPoint);
  return nResult;
}

bool ParseLimitField(CWeightValue& value, QByteArrayView field, QByteArrayView unitLetter)
{
  value.Reset();
  if (field.isEmpty() || unitLetter.isEmpty())
    return false;
  const char chSign = field[0];
  if (chSign != '-' && chSign != ' ')
    return false;
  QByteArray strRest = field.sliced(1).toByteArray();
  const int nDecimals = DecimalsOf(strRest);
  if (nDecimals > LINE_MAX_DECIMALS)
    return false;

  qint32 nPounds = 0;
  qsizetype nFirstDigit = 0;
  while (nFirstDigit < strRest.size() && !IsDigit(strRest[nFirstDigit]))
    ++nFirstDigit;
  const qsizetype nLastBlank = strRest.lastIndexOf(' ');
  if (nFirstDigit < nLastBlank) {
    nPounds = ReadPounds(QByteArrayView(strRest).sliced(nFirstDigit, nLastBlank - nFirstDigit));
    strRest.remove(nFirstDigit, nLastBlank - nFirstDigit);
  }

  double dNumber = 0.0;
  if (ReadNumber(strRest, dNumber) == NumberRead::TOO_LARGE)
    return false;
  if (chSign == '-') {
    dNumber = -dNumber;
    nPounds = -nPounds;
  }
  const int nUnit = LimitUnitCode(unitLetter);
  if (nUnit < 0)
    return false;
  if (nPounds != 0 && nUnit != WEIGHT_UNIT_LB_OZ)
    return false;
  StoreDecoded(value, dNumber, nPounds, nUnit, strRest, unitLetter, nDecimals);
  return true;
}

bool ParseWeightText(CWeightValue& value, QByteArrayView text)
{
  value.Reset();
  const qsizetype nLastBlank = text.lastIndexOf(' ');
  if (nLastBlank < 0)
    return false;
  const QByteArrayView unit = text.sliced(nLastBlank + 1);
  const QByteArrayView number = text.first(nLastBlank);
  if (unit.isEmpty() || number.isEmpty())
    return false;
  const char chSign = number[0];
  if (chSign != '-' && chSign != ' ')
    return false;
  const QByteArrayView digits = number.sliced(1);
  const int nDecimals = DecimalsOf(digits);
  if (nDecimals > LINE_MAX_DECIMALS)
    return false;
  // A printed line without a number is no reading; taking it as 0 would hand on a weight never weighed.
  double dNumber = 0.0;
  if (!IsPrintedNumber(digits) || ReadNumber(digits, dNumber) != NumberRead::OK)
    return false;
  const int nUnit = PrintedUnitCode(unit);
  if (nUnit < 0)
    return false;
  StoreDecoded(value, chSign == '-' ? -dNumber : dNumber, 0, nUnit, digits, unit, nDecimals);
  return true;
}

QList<CPrintoutRecord> DecodePrintout(QByteArrayView reply)
{
  QList<CPrintoutRecord> records;
  CPrintoutRecord working;
  const auto emitRecord = [&records, &working]() {
    records.append(working);
    working.m_gross.m_bValid = 0;
    working.m_tare.m_bValid = 0;
    working.m_net.m_bValid = 0;
  };

  QByteArray strLine;
  bool bInLine = false;
  for (const char ch : reply) {
    if (ch == LINE_STX) {
      strLine.clear();
      bInLine = true;
    } else if (ch == LINE_LF) {
      continue;
    } else if (ch == LINE_CR) {
      bInLine = false;
      // Each tag test sees the line as the test before it left it.
      if (strLine.size() >= 2 && strLine[strLine.size() - 2] == 'G') {
        if (working.m_gross.m_bValid)
          emitRecord();
        strLine.chop(3);
        ParseWeightText(working.m_gross, strLine);
      }
      if (strLine.size() >= 2 && strLine[strLine.size() - 2] == 'T') {
        strLine.chop(3);
        ParseWeightText(working.m_tare, strLine);
      }
      if (strLine.size() >= 2 && strLine[strLine.size() - 2] == 'N') {
        strLine.chop(3);
        ParseWeightText(working.m_net, strLine);
      }
      // A line is decoded once, even when the indicator sends a second CR after it.
      strLine.clear();
    } else if (bInLine) {
      strLine.append(ch);
    }
  }
  if (working.m_gross.m_bValid)
    emitRecord();
  return records;
}
