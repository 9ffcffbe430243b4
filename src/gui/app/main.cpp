#include "core/Version.h"
#include "core/output/FileSizeSignal.h"
#include "gui/app/GuiStrings.h"
#include "gui/app/RuntimeDirectory.h"
#include "gui/app/StartupOptions.h"
#include "gui/app/WevoApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
  // The command line first: --help, --version and a usage error need no screen, and the toolkit
  // ends the program when it finds none. It is read again once the toolkit has taken its own.
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments.append(QString::fromLocal8Bit(argv[i]));
  CStartupOptions options;
  if (const std::optional<int> nExit = options.Parse(arguments, false))
    return *nExit;

  EnsureRuntimeDirectory();
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Brelix"));
  QApplication::setApplicationName(GuiString(IDS_APP_TITLE));
  QApplication::setApplicationVersion(QStringLiteral(WEVO_VERSION_STRING));
  QApplication::setDesktopFileName(QStringLiteral(WEVO_APP_ID));

  IgnoreFileSizeSignal();
  CWevoApp wevo;
  if (const std::optional<int> nExit = wevo.InitInstance(QApplication::arguments()))
    return *nExit;
  return QApplication::exec();
}
