#include "core/Version.h"
#include "core/output/FileSizeSignal.h"
#include "gui/app/GuiStrings.h"
#include "gui/app/WevoApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Brelix"));
  QApplication::setApplicationName(GuiString(IDS_APP_TITLE));
  QApplication::setApplicationVersion(QStringLiteral(WEVO_VERSION_STRING));
  QApplication::setDesktopFileName(QStringLiteral("wevo"));

  IgnoreFileSizeSignal();
  CWevoApp wevo;
  if (const std::optional<int> nExit = wevo.InitInstance(QApplication::arguments()))
    return *nExit;
  return QApplication::exec();
}
