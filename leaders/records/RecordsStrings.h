/*
 * Holds the leader's texts as QString constants: dialog labels and help, setting keys and errors,
 * and the reports of the database delivery. Being inline, they can be included by several sources
 * without duplicate definitions. Texts with %1, %2 and so on are templates whose places are filled
 * when the text is shown, so adding, dropping or renumbering a place means changing the code that
 * fills it as well.
 */
#pragma once

#include <QString>

// The texts the "Records" leader shows a user.
inline const QString RECS_DISPLAY_NAME = QStringLiteral("Records");
inline const QString RECS_DIALOG_CAPTION = QStringLiteral("Records properties");
inline const QString RECS_LABEL_NAME = QStringLiteral("Name:");
// The letter after & becomes the Alt shortcut that moves to the field: D here, L and N below.
// Labels of one dialog should not share a letter.
inline const QString RECS_LABEL_DATABASE = QStringLiteral("&Database:");
inline const QString RECS_LABEL_LOT = QStringLiteral("&Lot:");
inline const QString RECS_LABEL_NOMINAL = QStringLiteral("&Nominal quantities:");
// CRecordsDlg puts the default path in %1 and widens the field to fit the result.
inline const QString RECS_PLACEHOLDER_DATABASE = QStringLiteral("%1 (when left empty)");
inline const QString RECS_PLACEHOLDER_NOMINAL = QStringLiteral("e.g. 05=500 g;12=1 kg");
inline const QString RECS_INVALID_CAPTION = QStringLiteral("Records");
// The settings as the host lists them.
inline const QString RECS_KEY_DATABASE = QStringLiteral("database");
inline const QString RECS_KEY_LOT = QStringLiteral("lot");
inline const QString RECS_KEY_NOMINAL = QStringLiteral("nominal");
inline const QString RECS_HELP_DATABASE =
    QStringLiteral("SQLite file or postgresql://user@host:port/dbname (password from PGPASSFILE); empty: "
                   "<set-up name>.sqlite under $XDG_DATA_HOME/wevo/records or $STATE_DIRECTORY.");
inline const QString RECS_HELP_LOT = QStringLiteral("Name of the current lot, stored with every record.");
// In the example the indicator at address 5 gets 500 g and the one at 12 gets 1 kg; a semicolon
// parts the entries.
inline const QString RECS_HELP_NOMINAL =
    QStringLiteral("Nominal quantity per indicator address for the prepackage rules, e.g. 05=500 g;12=1 kg.");
// What context help says of the dialog's fields.
inline const QString RECS_WHATSTHIS_NAME =
    QStringLiteral("The measurement's name, as the Measurement properties dialog gives it.");
inline const QString RECS_WHATSTHIS_DATABASE = QStringLiteral(
    "Where the rows go: empty for an SQLite file named after the set-up in your data folder, another "
    "SQLite file, or a PostgreSQL server as postgresql://user@host:port/dbname. The password never goes "
    "into the set-up.");
inline const QString RECS_WHATSTHIS_LOT =
    QStringLiteral("The lot the rows get from now on; the Statistics window's New lot... changes it.");
inline const QString RECS_WHATSTHIS_NOMINAL = QStringLiteral(
    "For prepackages, the nominal quantity per indicator, for example 05=500 g;12=1 kg. The Statistics "
    "window then checks the three rules of the average system.");
// %1 is the key asked for and %2 the list of known ones. arg(a, b) fills both in one pass, while
// chained arg() calls would also replace a %2 that stands in the first text.
inline const QString RECS_UNKNOWN_SETTING = QStringLiteral("Unknown setting: %1 (the settings are: %2)");
inline const QString RECS_PASSWORD_REFUSED =
    QStringLiteral("A password is not kept in the set-up: give the URL without it and put the password in "
                   "the file PGPASSFILE names (~/.pgpass by default).");
// A report of the database delivery: the measurement's name in %1, the number in %2.
inline const QString RECS_REPORT_FAILED =
    QStringLiteral("Records %1: the database does not take records (%2 waiting); they are kept and written "
                   "when it works again. %3");
// The same when the waiting records cannot be kept on disk either: why, with the spool's place, in %3.
inline const QString RECS_REPORT_FAILED_UNKEPT = QStringLiteral(
    "Records %1: the database does not take records (%2 waiting), and they cannot be kept: %3. "
    "%4");
// Here %3 is the reason the records cannot be kept.
inline const QString RECS_REPORT_NOT_KEPT =
    QStringLiteral("Records %1 (%2 waiting): records cannot be kept: %3.");
inline const QString RECS_REPORT_RECOVERED =
    QStringLiteral("Records %1: the database works again; kept records written: %2.");
// %2 is the limit here, not a count of waiting or lost records.
inline const QString RECS_REPORT_SPOOL_FULL =
    QStringLiteral("Records %1: no more than %2 records are kept; newer records are dropped.");
inline const QString RECS_REPORT_LOST = QStringLiteral("Records %1: records lost: %2.");
inline const QString RECS_REPORT_KEPT = QStringLiteral("Records %1: records kept for the next start: %2.");
