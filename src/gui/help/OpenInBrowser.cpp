#include "gui/help/OpenInBrowser.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>

namespace {

// An opener that fails later than this has run a browser, which has ended since: nothing to report.
constexpr qint64 OPENER_GIVES_UP_MS = 10000;

} // namespace

bool OpenInBrowser(const QUrl& url, QObject* pContext, std::function<void()> fnGaveUp)
{
  // The opener may run as long as the browser it starts, so it belongs to no object that would end
  // it with the program; it goes once it has ended.
  auto* pOpener = new QProcess;
  pOpener->setProcessChannelMode(QProcess::ForwardedChannels);
  // The address is xdg-open's one argument: no shell ever reads it.
  pOpener->start(QStringLiteral("xdg-open"), {url.toString()});
  if (!pOpener->waitForStarted()) {
    delete pOpener;
    return QDesktopServices::openUrl(url);
  }
  pOpener->closeWriteChannel();
  QElapsedTimer running;
  running.start();
  QObject::connect(pOpener, &QProcess::finished, pContext,
                   [running, fnGaveUp = std::move(fnGaveUp)](int nExitCode, QProcess::ExitStatus eStatus) {
                     if ((eStatus != QProcess::NormalExit || nExitCode != 0) &&
                         running.elapsed() < OPENER_GIVES_UP_MS && fnGaveUp)
                       fnGaveUp();
                   });
  QObject::connect(pOpener, &QProcess::finished, pOpener, &QObject::deleteLater);
  return true;
}
