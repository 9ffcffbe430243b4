#include "Version.h"
#include "app/GuiStrings.h"
#include "app/WevoApp.h"
#include "output/FileSizeSignal.h"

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
