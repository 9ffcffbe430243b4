#pragma once

#include <QElapsedTimer>
#include <QSet>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTimer>

// Bounds on what one client may cost the server.
constexpr int HTTP_MAX_CONNECTIONS = 64;
// A request (line, headers and body) larger than this drops its connection.
constexpr qint64 HTTP_MAX_REQUEST_BYTES = 16 * 1024;
// A request must arrive whole within this time; an idle connection is closed after the second.
constexpr int HTTP_REQUEST_TIMEOUT_MS = 10000;
constexpr int HTTP_IDLE_TIMEOUT_MS = 60000;
// The system's send buffer of a stream's connection.
constexpr int HTTP_STREAM_SEND_BUFFER = 64 * 1024;

// The web view's listening socket, plain or with TLS, and the guard on each connection it hands
// the HTTP server: a bounded read buffer and request size, a time limit for a request to
// arrive, and a cap on connections. A connection that breaks a bound is dropped; a stream
// (marked with MarkStream) is exempt from the time limits, and its reads are discarded.
class CHttpListener : public QSslServer
{
  Q_OBJECT

public:
  explicit CHttpListener(QObject* pParent = nullptr);

  // Serves TLS with configuration from now on.
  void EnableTls(const QSslConfiguration& configuration);
  // Hands out the next connection within the bounds; connections past the cap are closed.
  QTcpSocket* nextPendingConnection() override;
  // A request on pSocket has been answered: its byte count and time limit start afresh.
  void RequestDone(QTcpSocket* pSocket);
  // pSocket now carries a stream: no time limit, and whatever the client sends is dropped.
  void MarkStream(QTcpSocket* pSocket);
  int GetConnectionCount() const { return int(m_sockets.size()); }

protected:
  void incomingConnection(qintptr nHandle) override;

private:
  void Guard(QTcpSocket* pSocket);
  void CountRead(QTcpSocket* pSocket);
  void Sweep();

  bool m_bTls = false;
  QSet<QTcpSocket*> m_sockets;
  QElapsedTimer m_clock;
  QTimer m_sweep;
};
