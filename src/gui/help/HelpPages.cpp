/*
 * Builds the path of a help page beside the program and hands it to OpenInBrowser as a file URL;
 * Open goes through PagePath and OpenFile.
 */
#include "gui/help/HelpPages.h"

#include "gui/help/OpenInBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString CHelpPages::HelpDir()
{
  // cleanPath folds the "..": a program in /usr/bin gives /usr/share/wevo/help.
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/wevo/help"));
}

QString CHelpPages::PagePath(const QString& strPage)
{
  return QDir(HelpDir()).filePath(strPage);
}

bool CHelpPages::Open(const QString& strPage, QObject* pContext, std::function<void()> fnGaveUp)
{
  return OpenFile(PagePath(strPage), pContext, std::move(fnGaveUp));
}

bool CHelpPages::OpenFile(const QString& strPath, QObject* pContext, std::function<void()> fnGaveUp)
{
  return OpenInBrowser(QUrl::fromLocalFile(QFileInfo(strPath).absoluteFilePath()), pContext,
                       std::move(fnGaveUp));
}
