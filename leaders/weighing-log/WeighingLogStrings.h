/*
 * Holds the leader's dialog labels, setting keys, help and error text as QString constants that
 * several sources can include without duplicate definitions.
 */
#pragma once

#include <QString>

// The texts the "Weighing log" leader shows a user.
inline const QString WLOG_DISPLAY_NAME = QStringLiteral("Weighing log");
inline const QString WLOG_DIALOG_CAPTION = QStringLiteral("Weighing log properties");
inline const QString WLOG_LABEL_NAME = QStringLiteral("Name:");
// The & makes O, and S below, the Alt shortcut that moves to the field.
inline const QString WLOG_LABEL_OUTPUT = QStringLiteral("&Output:");
inline const QString WLOG_LABEL_SEPARATOR = QStringLiteral("&Separator:");
// The settings as the host lists them.
inline const QString WLOG_KEY_OUTPUT = QStringLiteral("output");
inline const QString WLOG_KEY_SEPARATOR = QStringLiteral("separator");
inline const QString WLOG_HELP_OUTPUT = QStringLiteral("Name of the output the lines are written to.");
// The semicolon named here and in the context help below repeats WLOG_DEFAULT_SEPARATOR, so
// changing that default means changing both texts.
inline const QString WLOG_HELP_SEPARATOR =
    QStringLiteral("Text put between two fields (default \";\"); empty joins them without one.");
// What context help says of the dialog's fields.
inline const QString WLOG_WHATSTHIS_NAME =
    QStringLiteral("The measurement's name, as the Measurement properties dialog gives it.");
inline const QString WLOG_WHATSTHIS_OUTPUT = QStringLiteral(
    "The output the lines are written to, usually a log file: one line for every weighing record, with "
    "the date and time, the indicator's address and name, and the gross, tare and net weights.");
inline const QString WLOG_WHATSTHIS_SEPARATOR =
    QStringLiteral("The text put between two fields: a semicolon unless you choose another; an empty "
                   "separator joins the fields without one.");
// %1 takes the unknown key and %2 the known ones; the code that fills them relies on both places.
inline const QString WLOG_UNKNOWN_SETTING = QStringLiteral("Unknown setting: %1 (the settings are: %2)");
