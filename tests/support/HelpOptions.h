#pragma once

// What a program's --help lists, for tests that hold the man pages and the completion to the
// help. Header-only, used by tests alone.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The long options (without --help itself).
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

// The command words of wevo-cli's --help, each with the words that select each of its parts:
// {"run"}, ..., and for set {"set", "a.rv3", "line"}, {"set", "a.rv3", "scale", "1"}, ...
inline QList<QStringList> CliCommandLines(const QString& strHelp)
{
  static const QRegularExpression command(QStringLiteral("^  ([a-z]+)  "),
                                          QRegularExpression::MultilineOption);
  QList<QStringList> lines;
  const QString strCommands = strHelp.section(QStringLiteral("Commands:"), 1);
  for (const QRegularExpressionMatch& match : command.globalMatch(strCommands)) {
    const QString strCommand = match.captured(1);
    if (strCommand != QLatin1String("set")) {
      lines.append({strCommand});
      continue;
    }
    const QString strFile = QStringLiteral("a.rv3");
    lines.append({strCommand, strFile, QStringLiteral("line")});
    lines.append({strCommand, strFile, QStringLiteral("scale"), QStringLiteral("1")});
    lines.append({strCommand, strFile, QStringLiteral("output"), QStringLiteral("Out")});
    lines.append({strCommand, strFile, QStringLiteral("measurement"), QStringLiteral("Log")});
  }
  return lines;
}
