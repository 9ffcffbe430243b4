#pragma once

#include <QUrl>

// Opens url in the desktop's browser (or the program the desktop gives its kind of file): the
// desktop's own services first, then xdg-open. False when neither could start.
bool OpenInBrowser(const QUrl& url);
