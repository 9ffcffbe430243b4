#pragma once

#include <QString>

// The program's help: HTML pages beside the program (share/wevo/help), opened in the browser.
class CHelpPages
{
public:
  // The folder of the pages: "../share/wevo/help" from the program's folder.
  static QString HelpDir();
  // The path of strPage ("index.html") in HelpDir.
  static QString PagePath(const QString& strPage);
  // Opens strPage; false when no browser could be started.
  static bool Open(const QString& strPage);
  // Opens the help file strPath of a measurement leader.
  static bool OpenFile(const QString& strPath);
};
