#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// The help and version texts every program of the project shows alike: the same options under
// the same words, "Usage: NAME" with the program's bare name, the version with its licence.
class CProgramHelp
{
public:
  // -h, --help and --version (no short form: -v means verbose where a program has it).
  static QCommandLineOption HelpOption();
  static QCommandLineOption VersionOption();

  // The parser's help with its usage line naming strName (e.g. "wevo-cli run") instead of the
  // path the program was started by.
  static QString HelpText(const QCommandLineParser& parser, const QString& strName);
  // What --version prints: the name, the version and the licence, ending in a line feed.
  static QString VersionText(const QString& strName);
};
