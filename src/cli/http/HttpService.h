#pragma once

#include <QString>
#include <QThread>
#include <QUrl>

class CHttpLineFeed;
class CHttpOptions;
class CHttpServer;

// The web view of a run: the HTTP server on a thread of its own, fed by a CHttpLineFeed on the
// document's thread, whose control slots it calls through queued signals.
class CHttpService
{
public:
  CHttpService() = default;
  CHttpService(const CHttpService&) = delete;
  CHttpService& operator=(const CHttpService&) = delete;
  // Stops the server when it still runs.
  ~CHttpService();

  // Starts serving as options say, fed by pFeed (which must outlive the service). False with the
  // file or the system's reason in strError when the certificate or key cannot be read or the
  // address cannot be listened on.
  bool Start(const CHttpOptions& options, CHttpLineFeed* pFeed, QString& strError);
  // Ends every connection and the server's thread; waits for it.
  void Stop();
  // The address the page is served at, with the port actually listened on.
  QUrl GetUrl() const { return m_url; }

private:
  QThread m_thread;
  CHttpServer* m_pServer = nullptr;
  QUrl m_url;
};
