/*
 * Holds the dialog's labels, the setting keys and their help texts for the weighing log.
 */
#pragma once

#include <QString>

// The texts the "Weighing log" leader shows a user.
inline const QString WLOG_DISPLAY_NAME = QStringLiteral("Weighing log");
inline const QString WLOG_DIALOG_CAPTION = QStringLiteral("Weighing log properties");
inline const QString WLOG_LABEL_NAME = QStringLiteral("Name:");
// The letter after the ampersand is the field's shortcut, so it must differ from the separator's.
inline const QString WLOG_LABEL_OUTPUT = QStringLiteral("&Output:");
inline const QString WLOG_LABEL_SEPARATOR = QStringLiteral("&Separator:");
// The settings as the host lists them.
inline const QString WLOG_KEY_OUTPUT = QStringLiteral("output");
inline const QString WLOG_KEY_SEPARATOR = QStringLiteral("separator");
inline const QString WLOG_HELP_OUTPUT = QStringLiteral("Name of the output the lines are written to.");
inline const QString WLOG_HELP_SEPARATOR =
    QStringLiteral("Text put between two fields (default \";\"); empty joins them without one.");
// SetSetting fills both marks in one call, so a percent sign in the unknown key is not taken for a
// mark.
inline const QString WLOG_UNKNOWN_SETTING = QStringLiteral("Unknown setting: %1 (the settings are: %2)");
