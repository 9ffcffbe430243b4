#include "gui/app/InstanceServer.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
// Long enough for a busy machine, short enough that a hung program does not stall the next start.
constexpr int INSTANCE_TIMEOUT_MS = 3000;
// A path is short; anything longer is not ours.
constexpr qint64 INSTANCE_MAX_MESSAGE = 64 * 1024;
} // namespace

CInstanceServer::CInstanceServer(QString strName, QObject* pParent)
    : QObject(pParent), m_strName(std::move(strName)), m_pServer(new QLocalServer(this))
{
  // Only the same user may hand files to the program.
  m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_pServer, &QLocalServer::newConnection, this, &CInstanceServer::OnConnection);
}

CInstanceServer::~CInstanceServer() = default;

bool CInstanceServer::HandOver(const QString& strName, const QString& strPath)
{
  QLocalSocket socket;
  socket.connectToServer(strName);
  if (!socket.waitForConnected(INSTANCE_TIMEOUT_MS))
    return false;
  socket.write(strPath.toUtf8() + '\n');
  if (!socket.waitForBytesWritten(INSTANCE_TIMEOUT_MS))
    return false;
  // The running program closes the connection once it has the whole path.
  socket.waitForDisconnected(INSTANCE_TIMEOUT_MS);
  return true;
}

bool CInstanceServer::Listen()
{
  if (m_pServer->listen(m_strName))
    return true;
  // A socket left behind by a program that crashed: nobody answered on it, so it can go.
  QLocalServer::removeServer(m_strName);
  return m_pServer->listen(m_strName);
}

void CInstanceServer::OnConnection()
{
  while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
    connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
    connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket] {
      if (pSocket->bytesAvailable() > INSTANCE_MAX_MESSAGE) {
        pSocket->abort();
        return;
      }
      if (!pSocket->canReadLine())
        return;
      const QString strPath = QString::fromUtf8(pSocket->readLine()).chopped(1);
      pSocket->disconnectFromServer();
      emit FileHandedOver(strPath);
    });
  }
}
