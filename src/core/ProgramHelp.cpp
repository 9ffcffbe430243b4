#include "core/ProgramHelp.h"

#include "core/CoreStrings.h"
#include "core/Version.h"

#include <QCoreApplication>

QCommandLineOption CProgramHelp::HelpOption()
{
  return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            CoreString(IDS_HELP_OPTION));
}

QCommandLineOption CProgramHelp::VersionOption()
{
  return QCommandLineOption(QStringLiteral("version"), CoreString(IDS_VERSION_OPTION));
}

QString CProgramHelp::HelpText(const QCommandLineParser& parser, const QString& strName)
{
  QString strHelp = parser.helpText();
  // The parser names the program as it was started, or by a placeholder before the application
  // object exists (the desktop program answers --help before it asks for a screen).
  const QString strStarted = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                          : QStringLiteral("<executable_name>");
  const QString strUsage = CoreString(IDS_USAGE_PREFIX);
  if (strHelp.startsWith(strUsage + strStarted))
    strHelp.replace(strUsage.size(), strStarted.size(), strName);
  return strHelp;
}

QString CProgramHelp::VersionText(const QString& strName)
{
  return CoreString(IDS_VERSION_TEXT).arg(strName, QStringLiteral(WEVO_VERSION_STRING));
}
