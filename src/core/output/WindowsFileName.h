#pragma once

#include <QString>

// File names in set-ups made on Windows, as this machine can use them.
class CWindowsFileName
{
public:
  // True for a name that only Windows can reach: one that starts with a drive letter ("C:\Logs",
  // "c:weigh.log") or with a UNC start ("\\server\share\...").
  static bool IsUnreachable(const QString& strName);
  // The name with every backslash read as a directory separator; other names unchanged.
  static QString ToLocal(const QString& strName);
};
