#include "cli/http/HttpListener.h"

#include <QTcpSocket>

namespace {

const char* const HTTP_PROP_BYTES = "wevoRequestBytes";
const char* const HTTP_PROP_SINCE = "wevoSinceMs";
const char* const HTTP_PROP_STREAM = "wevoStream";

} // namespace

CHttpListener::CHttpListener(QObject* pParent) : QSslServer(pParent), m_sweep(this)
{
  m_clock.start();
  m_sweep.setInterval(1000);
  connect(&m_sweep, &QTimer::timeout, this, &CHttpListener::Sweep);
  m_sweep.start();
}

void CHttpListener::EnableTls(const QSslConfiguration& configuration)
{
  setSslConfiguration(configuration);
  m_bTls = true;
}

void CHttpListener::incomingConnection(qintptr nHandle)
{
  if (m_bTls) {
    QSslServer::incomingConnection(nHandle);
    return;
  }
  auto* pSocket = new QTcpSocket(this);
  if (!pSocket->setSocketDescriptor(nHandle)) {
    delete pSocket;
    return;
  }
  addPendingConnection(pSocket);
}

QTcpSocket* CHttpListener::nextPendingConnection()
{
  while (QTcpSocket* pSocket = QSslServer::nextPendingConnection()) {
    if (m_sockets.size() < HTTP_MAX_CONNECTIONS) {
      Guard(pSocket);
      return pSocket;
    }
    pSocket->abort();
    pSocket->deleteLater();
  }
  return nullptr;
}

void CHttpListener::Guard(QTcpSocket* pSocket)
{
  m_sockets.insert(pSocket);
  // The socket stops taking bytes from the system once this much waits unread, so a client that
  // sends without end costs this buffer and no more.
  pSocket->setReadBufferSize(HTTP_MAX_REQUEST_BYTES + 1);
  pSocket->setProperty(HTTP_PROP_BYTES, qint64(0));
  pSocket->setProperty(HTTP_PROP_SINCE, m_clock.elapsed());
  // Connected before the HTTP server's own reader, so the count sees each chunk before it is read.
  connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] { CountRead(pSocket); });
  connect(pSocket, &QObject::destroyed, this, [this, pSocket] { m_sockets.remove(pSocket); });
}

void CHttpListener::CountRead(QTcpSocket* pSocket)
{
  if (pSocket->property(HTTP_PROP_STREAM).toBool()) {
    pSocket->readAll();
    return;
  }
  qint64 nBytes = pSocket->property(HTTP_PROP_BYTES).toLongLong();
  if (nBytes == 0)
    pSocket->setProperty(HTTP_PROP_SINCE, m_clock.elapsed());
  nBytes += pSocket->bytesAvailable();
  pSocket->setProperty(HTTP_PROP_BYTES, nBytes);
  if (nBytes > HTTP_MAX_REQUEST_BYTES)
    pSocket->abort();
}

void CHttpListener::RequestDone(QTcpSocket* pSocket)
{
  pSocket->setProperty(HTTP_PROP_BYTES, qint64(0));
  pSocket->setProperty(HTTP_PROP_SINCE, m_clock.elapsed());
}

void CHttpListener::MarkStream(QTcpSocket* pSocket)
{
  pSocket->setProperty(HTTP_PROP_STREAM, true);
  // A fixed send buffer in the system: otherwise it grows to megabytes for a reader that stalls,
  // and the backlog bound in the server would be seen only after them.
  pSocket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, HTTP_STREAM_SEND_BUFFER);
  // The HTTP server would read a second request from a stream's socket and answer into it.
  disconnect(pSocket, &QTcpSocket::readyRead, nullptr, nullptr);
  connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] { CountRead(pSocket); });
}

void CHttpListener::Sweep()
{
  const qint64 nNowMs = m_clock.elapsed();
  const QSet<QTcpSocket*> sockets = m_sockets;
  for (QTcpSocket* pSocket : sockets) {
    if (pSocket->property(HTTP_PROP_STREAM).toBool())
      continue;
    const qint64 nAgeMs = nNowMs - pSocket->property(HTTP_PROP_SINCE).toLongLong();
    const bool bPartial = pSocket->property(HTTP_PROP_BYTES).toLongLong() > 0;
    if (nAgeMs > (bPartial ? HTTP_REQUEST_TIMEOUT_MS : HTTP_IDLE_TIMEOUT_MS))
      pSocket->abort();
  }
}
