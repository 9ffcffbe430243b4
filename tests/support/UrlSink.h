#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the links the program opens, as a browser would: set as the handler of a URL scheme
// (QDesktopServices::setUrlHandler with the slot "Open").
class CUrlSink : public QObject
{
  Q_OBJECT

public slots:
  void Open(const QUrl& url);

public:
  QList<QUrl> m_opened;
};
