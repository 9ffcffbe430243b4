#include "core/weight/WeightValue.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr qsizetype WEIGHT_FIELD_WIDTH = 7;

// The value in fixed point, right-aligned in at least WEIGHT_FIELD_WIDTH characters, like the
// indicator's own "%7.Nlf". std::to_chars keeps the decimal point a point whatever the locale.
QString PrintFixed(double dValue, int nDecimals)
{
  // Sign, 309 integer digits of the largest double, the point and 255 decimals fit easily.
  std::array<char, 1024> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), dValue,
                                    std::chars_format::fixed, nDecimals);
  return QString::fromLatin1(buffer.data(), result.ptr - buffer.data())
      .rightJustified(WEIGHT_FIELD_WIDTH, u' ');
}

} // namespace

CWeightValue::CWeightValue()
{
  Reset();
}

CWeightValue::~CWeightValue() = default;

void CWeightValue::Reset()
{
  m_dValue = -1.0;
  m_nPounds = 0;
  m_nUnit = WEIGHT_UNIT_NONE;
  m_strNumber.clear();
  m_strUnit.clear();
  m_dKg = -1.0;
  m_nDecimals = 255;
  m_bValid = 0;
}

bool CWeightValue::ToKg()
{
  switch (m_nUnit) {
  case WEIGHT_UNIT_KG:
    m_dKg = m_dValue;
    return true;
  case WEIGHT_UNIT_G:
    m_dKg = m_dValue * WEIGHT_KG_PER_G;
    return true;
  case WEIGHT_UNIT_LB:
    m_dKg = m_dValue * WEIGHT_KG_PER_LB;
    return true;
  case WEIGHT_UNIT_OZ:
    m_dKg = m_dValue * WEIGHT_KG_PER_OZ;
    return true;
  case WEIGHT_UNIT_LB_OZ:
    // 64-bit so that a huge pounds part cannot overflow into a wrong weight.
    m_dKg = (static_cast<double>(static_cast<qint64>(m_nPounds) * 16) + m_dValue) * WEIGHT_KG_PER_OZ;
    return true;
  default:
    return false;
  }
}

bool CWeightValue::Format()
{
  m_strNumber = PrintFixed(m_dValue, m_nDecimals);
  if (m_nUnit != WEIGHT_UNIT_LB_OZ) {
    if (m_nUnit <= WEIGHT_UNIT_OZ)
      m_strUnit = UnitText(m_nUnit);
    return true;
  }

  m_strUnit = UnitText(WEIGHT_UNIT_LB_OZ);
  const QString strOunces = PrintFixed(std::fabs(m_dValue), m_nDecimals);
  const QString strPounds = QString::number(std::llabs(static_cast<qint64>(m_nPounds)));
  const bool bNegative = m_dValue < 0 || (m_dValue == 0 && m_nPounds < 0);

  // The pounds go into the blanks before the last one, which stays as the separator; a minus
  // sign needs position 0 to be one of those blanks as well.
  const qsizetype nSeparator = strOunces.lastIndexOf(u' ');
  const qsizetype nFirst = nSeparator - strPounds.size();
  if (nFirst >= (bNegative ? 1 : 0)) {
    m_strNumber = strOunces;
    m_strNumber.replace(nFirst, strPounds.size(), strPounds);
    if (bNegative)
      m_strNumber[0] = u'-';
    return true;
  }

  // Too many pounds for the blanks: a wider text that still reads "pounds ounces".
  m_strNumber = (bNegative ? QStringLiteral("-") : QString()) + strPounds + u' ' + strOunces.trimmed();
  return true;
}

QString CWeightValue::UnitText(int nUnit)
{
  switch (nUnit) {
  case WEIGHT_UNIT_KG:
    return QStringLiteral("kg");
  case WEIGHT_UNIT_G:
    return QStringLiteral("g");
  case WEIGHT_UNIT_LB:
    return QStringLiteral("lb");
  case WEIGHT_UNIT_OZ:
    return QStringLiteral("oz");
  case WEIGHT_UNIT_LB_OZ:
    return QStringLiteral("lb/oz");
  default:
    return QString();
  }
}
