/*
 * Turns the command line into the start-up settings. A returned number is the exit code to end
 * with, 0 after help or version and 2 after a mistake; no value means carry on. While
 * bToolkitOptionsTaken is false, an unknown single-dash option puts the decision off, and the
 * settings stay untouched until a later call with it true.
 */
#include "gui/app/StartupOptions.h"

#include "core/CoreStrings.h"
#include "core/ProgramHelp.h"
#include "gui/app/GuiStrings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

std::optional<int> CStartupOptions::Parse(const QStringList& arguments, bool bToolkitOptionsTaken)
{
  QCommandLineParser parser;
  parser.setApplicationDescription(GuiString(IDS_CMD_DESCRIPTION));
  const QCommandLineOption helpOption = CProgramHelp::HelpOption();
  const QCommandLineOption versionOption = CProgramHelp::VersionOption();
  const QCommandLineOption noSplashOption(QStringLiteral("no-splash"), GuiString(IDS_CMD_NO_SPLASH));
  const QCommandLineOption demoOption(QStringLiteral("demo"), GuiString(IDS_CMD_DEMO));
  const QCommandLineOption forOption(QStringLiteral("for"), GuiString(IDS_CMD_FOR),
                                     GuiString(IDS_CMD_FOR_VALUE));
  parser.addOptions({helpOption, versionOption, noSplashOption, demoOption, forOption});
  parser.addPositionalArgument(QStringLiteral("FILE.rv3"), GuiString(IDS_CMD_FILE),
                               GuiString(IDS_CMD_FILE_SYNTAX));
  const QString strName = QStringLiteral("wevo");
  // parse() neither prints nor exits, unlike process(), so help and version can be answered below
  // even when another argument is wrong.
  const bool bParsed = parser.parse(arguments);
  if (parser.isSet(helpOption)) {
    std::fputs(qPrintable(CProgramHelp::HelpText(parser, strName)), stdout);
    return 0;
  }
  if (parser.isSet(versionOption)) {
    std::fputs(qPrintable(CProgramHelp::VersionText(strName)), stdout);
    return 0;
  }
  // The toolkit's options are written with one dash (-platform offscreen); an unknown option in
  // that form may be one of them, any other is a mistake now.
  const auto isToolkitForm = [](const QString& strArg) {
    // Accepts "-platform" but not "--demo", nor a short option such as "-h", which has only two
    // characters.
    return strArg.size() > 2 && strArg.startsWith(u'-') && strArg.at(1) != u'-';
  };
  if (!bParsed && !bToolkitOptionsTaken && std::any_of(arguments.begin(), arguments.end(), isToolkitForm))
    return std::nullopt;
  if (!bParsed || parser.positionalArguments().size() > 1) {
    const QString strError = bParsed ? GuiString(IDS_CMD_ONE_FILE) : parser.errorText();
    std::fprintf(stderr, "%s: %s\n%s\n", qPrintable(strName), qPrintable(strError),
                 qPrintable(CoreString(IDS_USAGE_HINT).arg(strName)));
    return 2;
  }
  // Starts true so that a missing option passes. "--for 2.5" is taken, while "--for abc" fails the
  // conversion and "--for -1" the range check; both return 2.
  bool bSecondsOk = true;
  if (parser.isSet(forOption))
    m_dSeconds = parser.value(forOption).toDouble(&bSecondsOk);
  if (!bSecondsOk || (parser.isSet(forOption) && m_dSeconds < 0.0)) {
    std::fprintf(stderr, "%s\n", qPrintable(GuiString(IDS_CMD_BAD_SECONDS).arg(parser.value(forOption))));
    return 2;
  }
  m_bDemo = parser.isSet(demoOption);
  // The demo runs without the splash even when --no-splash is not given.
  m_bSplash = !parser.isSet(noSplashOption) && !m_bDemo;
  // Made absolute now, so a later change of the working directory does not alter which file is
  // meant.
  m_strFile = parser.positionalArguments().isEmpty()
                  ? QString()
                  : QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
  return std::nullopt;
}
