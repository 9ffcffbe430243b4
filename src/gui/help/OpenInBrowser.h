#pragma once

#include <QUrl>
#include <functional>

class QObject;

// Opens url in the desktop's browser (or the program the desktop gives its kind of file): through
// xdg-open, which asks the desktop, else Qt's own search for a browser. False at once when neither
// could start. An xdg-open that starts but soon gives up, having found no program for the url,
// calls fnGaveUp later on the user-interface thread, unless pContext has gone by then.
bool OpenInBrowser(const QUrl& url, QObject* pContext, std::function<void()> fnGaveUp);
