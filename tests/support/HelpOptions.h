#pragma once

// The long options a program's --help lists (without --help itself), for tests that hold the
// man pages and the completion to the help. Header-only, used by tests alone.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline QStringList HelpOptions(const QString& strHelp)
{
  static const QRegularExpression option(QStringLiteral("^ +(?:-\\w, )?--([a-z0-9-]+)"),
                                         QRegularExpression::MultilineOption);
  QStringList options;
  for (const QRegularExpressionMatch& match : option.globalMatch(strHelp))
    options.append(match.captured(1));
  options.removeAll(QStringLiteral("help"));
  return options;
}
