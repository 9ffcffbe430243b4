#pragma once

#include <QString>

// The texts the "Weighing log" leader shows a user.
inline const QString WLOG_DISPLAY_NAME = QStringLiteral("Weighing log");
inline const QString WLOG_DIALOG_CAPTION = QStringLiteral("Weighing log properties");
inline const QString WLOG_LABEL_NAME = QStringLiteral("Name:");
inline const QString WLOG_LABEL_OUTPUT = QStringLiteral("&Output:");
inline const QString WLOG_LABEL_SEPARATOR = QStringLiteral("&Separator:");
