/*
 * Judges a name by its first characters alone, without touching the disk, and turns backslashes
 * into slashes: "logs\day.txt" becomes "logs/day.txt".
 */
#include "core/output/WindowsFileName.h"

bool CWindowsFileName::IsUnreachable(const QString& strName)
{
  const bool bDrive =
      strName.size() >= 2 && strName.at(1) == u':' &&
      ((strName.at(0) >= u'A' && strName.at(0) <= u'Z') || (strName.at(0) >= u'a' && strName.at(0) <= u'z'));
  return bDrive || strName.startsWith(QStringLiteral("\\\\"));
}

QString CWindowsFileName::ToLocal(const QString& strName)
{
  QString strLocal = strName;
  return strLocal.replace(u'\\', u'/');
}
