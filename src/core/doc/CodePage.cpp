#include "core/doc/CodePage.h"

#include <QSettings>
#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>

namespace {

// Windows-1252 at 0x80..0x9F; the five codes it leaves undefined map to the C1 controls, as
// Windows itself converts them. Every other byte is its Latin-1 character.
constexpr char16_t CODEPAGE_1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool Encode1252(const QString& str, QByteArray& bytes)
{
  bytes.resize(str.size());
  for (qsizetype i = 0; i < str.size(); ++i) {
    const char16_t ch = str.at(i).unicode();
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
      bytes[i] = static_cast<char>(ch);
      continue;
    }
    const auto* pEnd = std::end(CODEPAGE_1252_HIGH);
    const auto* pFound = std::find(std::begin(CODEPAGE_1252_HIGH), pEnd, ch);
    if (pFound == pEnd)
      return false;
    bytes[i] = static_cast<char>(0x80 + (pFound - std::begin(CODEPAGE_1252_HIGH)));
  }
  return true;
}

QString Decode1252(const QByteArray& bytes)
{
  QString str(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto nByte = static_cast<quint8>(bytes[i]);
    str[i] = (nByte >= 0x80 && nByte < 0xA0) ? QChar(CODEPAGE_1252_HIGH[nByte - 0x80]) : QChar(nByte);
  }
  return str;
}

// An iconv conversion, closed when it goes out of scope.
class CIconv
{
public:
  CIconv(const char* pszTo, const char* pszFrom) : m_cd(::iconv_open(pszTo, pszFrom)) {}
  ~CIconv()
  {
    if (IsValid())
      ::iconv_close(m_cd);
  }
  CIconv(const CIconv&) = delete;
  CIconv& operator=(const CIconv&) = delete;

  bool IsValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  // Back to the initial shift state, after a byte was skipped.
  void Reset() { ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }
  // Converts from *ppIn on, appending to out; stops at the end or at the first byte it cannot
  // convert, which is left at *ppIn. False when it stopped early.
  bool Convert(char** ppIn, size_t& nLeft, QByteArray& out)
  {
    std::array<char, 256> buffer;
    while (nLeft > 0) {
      char* pOut = buffer.data();
      size_t nRoom = buffer.size();
      const size_t nResult = ::iconv(m_cd, ppIn, &nLeft, &pOut, &nRoom);
      out.append(buffer.data(), static_cast<qsizetype>(pOut - buffer.data()));
      if (nResult == static_cast<size_t>(-1) && errno != E2BIG)
        return false;
    }
    return true;
  }

private:
  iconv_t m_cd;
};

bool IsWindows1252(const QByteArray& name)
{
  return name == "CP1252" || name == "WINDOWS-1252";
}

} // namespace

CCodePage::CCodePage(const QString& strName)
{
  QByteArray name = strName.trimmed().toUpper().toLatin1();
  bool bNumber = false;
  name.toUInt(&bNumber);
  if (bNumber)
    name.prepend("CP");
  if (name.isEmpty() || IsWindows1252(name))
    return;
  // Without transliteration: a character the code page lacks must fail, not turn into '?'.
  if (CIconv(name.constData(), "UTF-8").IsValid() && CIconv("UTF-8", name.constData()).IsValid())
    m_iconvName = name;
}

CCodePage CCodePage::FromSettings()
{
  const QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
  return CCodePage(settings.value(QStringLiteral("Files/CodePage")).toString());
}

bool CCodePage::Encode(const QString& str, QByteArray& bytes) const
{
  // A lone surrogate has no byte in any code page; the wide form keeps it.
  if (!str.isValidUtf16())
    return false;
  if (m_iconvName.isEmpty())
    return Encode1252(str, bytes);
  CIconv convert(m_iconvName.constData(), "UTF-8");
  QByteArray utf8 = str.toUtf8();
  char* pIn = utf8.data();
  size_t nLeft = static_cast<size_t>(utf8.size());
  bytes.clear();
  return convert.IsValid() && convert.Convert(&pIn, nLeft, bytes);
}

QString CCodePage::Decode(const QByteArray& bytes) const
{
  if (m_iconvName.isEmpty())
    return Decode1252(bytes);
  CIconv convert("UTF-8", m_iconvName.constData());
  if (!convert.IsValid())
    return Decode1252(bytes);
  QByteArray in = bytes;
  char* pIn = in.data();
  size_t nLeft = static_cast<size_t>(in.size());
  QString str;
  while (nLeft > 0) {
    QByteArray utf8;
    const bool bDone = convert.Convert(&pIn, nLeft, utf8);
    str += QString::fromUtf8(utf8);
    if (bDone)
      break;
    // An undefined byte, or a character cut off at the end: the byte stands for itself.
    str += QChar(static_cast<quint8>(*pIn));
    ++pIn;
    --nLeft;
    convert.Reset();
  }
  return str;
}
