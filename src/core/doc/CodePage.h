#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page that set-up files keep their texts in: Windows-1252 from the program's own
// table, or another code page through iconv. Every code page here leaves ASCII as it is.
class CCodePage
{
public:
  // Windows-1252.
  CCodePage() = default;
  // The code page strName names ("windows-1250", "CP1250", or its number alone, "1250");
  // Windows-1252 when the name is empty or iconv does not know it.
  explicit CCodePage(const QString& strName);
  // The code page the setting "Files/CodePage" names.
  static CCodePage FromSettings();

  // The text in the code page; false, with bytes undefined, when it holds a character the code
  // page has no byte for.
  bool Encode(const QString& str, QByteArray& bytes) const;
  // The bytes as text; a byte the code page leaves undefined becomes the character of its value
  // (a C1 control for 0x80..0x9F), as Windows converts it.
  QString Decode(const QByteArray& bytes) const;

private:
  // Empty for the built-in Windows-1252 table.
  QByteArray m_iconvName;
};
