#pragma once

#include <QString>
#include <functional>

class QObject;

// The program's help: HTML pages beside the program (share/wevo/help), opened in the browser.
class CHelpPages
{
public:
  // The folder of the pages: "../share/wevo/help" from the program's folder.
  static QString HelpDir();
  // The path of strPage ("index.html") in HelpDir.
  static QString PagePath(const QString& strPage);
  // Opens strPage; false when no browser could be started, fnGaveUp later when the desktop's opener
  // found none (as OpenInBrowser).
  static bool Open(const QString& strPage, QObject* pContext, std::function<void()> fnGaveUp);
  // Opens the help file strPath of a measurement leader, the same way.
  static bool OpenFile(const QString& strPath, QObject* pContext, std::function<void()> fnGaveUp);
};
