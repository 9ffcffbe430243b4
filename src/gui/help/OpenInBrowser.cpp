#include "gui/help/OpenInBrowser.h"

#include <QDesktopServices>
#include <QProcess>

bool OpenInBrowser(const QUrl& url)
{
  if (QDesktopServices::openUrl(url))
    return true;
  // The address is xdg-open's one argument: no shell ever reads it.
  return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}
