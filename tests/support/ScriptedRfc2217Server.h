#pragma once

// A small Telnet server with RFC 2217 on the loopback address that answers the COM-PORT-OPTION
// offer and the settings as each connection's script has it: late, not at all, with a refusal, or
// with other values than asked. It keeps the line data it got and answers none of it. One client
// at a time: a new connection replaces the old one. Header-only, tests alone; they link
// Qt6::Network.

#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <vector>

namespace Rfc2217Wire {

inline constexpr quint8 IAC = 255;
inline constexpr quint8 DONT = 254;
inline constexpr quint8 DO = 253;
inline constexpr quint8 WONT = 252;
inline constexpr quint8 WILL = 251;
inline constexpr quint8 SB = 250;
inline constexpr quint8 SE = 240;
inline constexpr quint8 COM_PORT = 44;
inline constexpr quint8 SET_BAUDRATE = 1;
inline constexpr quint8 SET_CONTROL = 5;
inline constexpr quint8 PURGE_DATA = 12;

inline QByteArray Bytes(std::initializer_list<int> bytes)
{
  QByteArray result;
  for (int nByte : bytes)
    result += char(nByte);
  return result;
}

} // namespace Rfc2217Wire

// The server, with its own thread and event loop, since the transport blocks its caller's thread.
class CScriptedRfc2217Server : public QThread
{
public:
  // How the server answers on one connection.
  struct CScript
  {
    quint8 m_nDecision = Rfc2217Wire::DO; // its answer to the offer: DO, DONT or WONT
    int m_nDelayMs = 0;                   // after the offer came
    bool m_bOnData = false;               // it answers the offer only once line data came
    QByteArray m_silent;                  // the commands it leaves unanswered
    quint32 m_nBaudInForce = 0; // the speed it answers with instead of the one asked; 0 for that one
  };

  // A COM-PORT-OPTION command as the server received it, and whether it had agreed by then.
  struct CCommand
  {
    quint8 m_nCommand = 0;
    QByteArray m_value;
    bool m_bAfterAgreement = false;
  };

  // The n-th connection is answered after scripts[n], the last script also for every later one.
  explicit CScriptedRfc2217Server(const std::vector<CScript>& scripts) : m_scripts(scripts)
  {
    start();
    m_ready.acquire();
  }
  ~CScriptedRfc2217Server() override
  {
    quit();
    wait();
  }

  quint16 Port() const { return m_nPort; }
  QString Url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_nPort); }
  // The commands of every connection, in the order they came.
  std::vector<CCommand> Commands() const
  {
    QMutexLocker lock(&m_mutex);
    return m_commands;
  }
  QByteArray Data() const
  {
    QMutexLocker lock(&m_mutex);
    return m_data;
  }
  int Connections() const
  {
    QMutexLocker lock(&m_mutex);
    return m_nConnections;
  }
  // Closes the connection from the server's side, as a server that restarts does; returns once
  // it is closed.
  void DropClient()
  {
    QMetaObject::invokeMethod(
        m_pServer, [this] { DropClientsBut(nullptr); }, Qt::BlockingQueuedConnection);
  }

protected:
  void run() override
  {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    m_nPort = server.serverPort();
    m_pServer = &server;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
      QTcpSocket* pClient = server.nextPendingConnection();
      DropClientsBut(pClient);
      StartConnection();
      QObject::connect(pClient, &QTcpSocket::readyRead, pClient, [this, pClient] { Take(pClient); });
    });
    m_ready.release();
    exec();
  }

private:
  static QByteArray Escaped(const QByteArray& value)
  {
    QByteArray wire;
    for (const char c : value) {
      wire += c;
      if (quint8(c) == Rfc2217Wire::IAC)
        wire += c;
    }
    return wire;
  }

  void DropClientsBut(QTcpSocket* pKept)
  {
    for (QTcpSocket* pClient : m_pServer->findChildren<QTcpSocket*>()) {
      if (pClient == pKept)
        continue;
      pClient->disconnectFromHost();
      pClient->deleteLater();
    }
  }

  void StartConnection()
  {
    m_buffer.clear();
    m_bOffered = false;
    m_bDecided = false;
    QMutexLocker lock(&m_mutex);
    m_script = m_scripts[std::min<size_t>(m_nConnections, m_scripts.size() - 1)];
    ++m_nConnections;
    m_bAgreed = false;
  }

  // Reads the client's stream, keeping a command that is not complete yet for the next bytes.
  void Take(QTcpSocket* pClient)
  {
    using namespace Rfc2217Wire;
    m_buffer += pClient->readAll();
    while (!m_buffer.isEmpty()) {
      if (quint8(m_buffer.at(0)) != IAC) {
        OnData(pClient, m_buffer.left(1));
        m_buffer.remove(0, 1);
        continue;
      }
      if (m_buffer.size() < 2)
        return;
      const auto nVerb = quint8(m_buffer.at(1));
      if (nVerb == IAC) {
        OnData(pClient, m_buffer.left(1));
        m_buffer.remove(0, 2);
      } else if (nVerb >= WILL) {
        if (m_buffer.size() < 3)
          return;
        OnOption(pClient, nVerb, quint8(m_buffer.at(2)));
        m_buffer.remove(0, 3);
      } else if (nVerb == SB) {
        QByteArray sub;
        qsizetype i = 2;
        for (; i + 1 < m_buffer.size(); ++i) {
          if (quint8(m_buffer.at(i)) == IAC && quint8(m_buffer.at(i + 1)) == SE)
            break;
          if (quint8(m_buffer.at(i)) == IAC)
            ++i;
          sub += m_buffer.at(i);
        }
        if (i + 1 >= m_buffer.size())
          return;
        OnSubnegotiation(pClient, sub);
        m_buffer.remove(0, i + 2);
      } else {
        m_buffer.remove(0, 2);
      }
    }
  }

  void OnOption(QTcpSocket* pClient, quint8 nVerb, quint8 nOption)
  {
    if (nVerb != Rfc2217Wire::WILL || nOption != Rfc2217Wire::COM_PORT || m_bOffered)
      return;
    m_bOffered = true;
    if (!m_script.m_bOnData)
      QTimer::singleShot(m_script.m_nDelayMs, pClient, [this, pClient] { Decide(pClient); });
  }

  void OnData(QTcpSocket* pClient, const QByteArray& data)
  {
    {
      QMutexLocker lock(&m_mutex);
      m_data += data;
    }
    if (m_script.m_bOnData && m_bOffered && !m_bDecided)
      Decide(pClient);
  }

  void Decide(QTcpSocket* pClient)
  {
    m_bDecided = true;
    {
      QMutexLocker lock(&m_mutex);
      m_bAgreed = m_script.m_nDecision == Rfc2217Wire::DO;
    }
    pClient->write(Rfc2217Wire::Bytes({Rfc2217Wire::IAC, m_script.m_nDecision, Rfc2217Wire::COM_PORT}));
  }

  void OnSubnegotiation(QTcpSocket* pClient, const QByteArray& sub)
  {
    using namespace Rfc2217Wire;
    if (sub.size() < 2 || quint8(sub.at(0)) != COM_PORT)
      return;
    const auto nCommand = quint8(sub.at(1));
    {
      QMutexLocker lock(&m_mutex);
      m_commands.push_back(CCommand{nCommand, sub.mid(2), m_bAgreed});
    }
    if (m_script.m_silent.contains(char(nCommand)))
      return;
    QByteArray answer = sub.mid(2);
    if (nCommand == SET_BAUDRATE && m_script.m_nBaudInForce != 0) {
      answer.clear();
      for (int nShift = 24; nShift >= 0; nShift -= 8)
        answer += char((m_script.m_nBaudInForce >> nShift) & 0xFF);
    }
    pClient->write(Bytes({IAC, SB, COM_PORT, nCommand + 100}) + Escaped(answer) + Bytes({IAC, SE}));
  }

  const std::vector<CScript> m_scripts;
  QSemaphore m_ready;
  quint16 m_nPort = 0;
  QTcpServer* m_pServer = nullptr;
  // The server thread's own state, of the connection in hand.
  CScript m_script;
  QByteArray m_buffer;
  bool m_bOffered = false;
  bool m_bDecided = false;
  // Shared with the test's thread.
  mutable QMutex m_mutex;
  int m_nConnections = 0;
  bool m_bAgreed = false;
  std::vector<CCommand> m_commands;
  QByteArray m_data;
};
