#pragma once

#include "cli/http/HttpControlGuard.h"
#include "cli/http/HttpLineModel.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

class CHttpListener;
class QTcpSocket;

// Stream readers get at most this much written and unread; one that lets more pile up is dropped.
constexpr qint64 HTTP_STREAM_BACKLOG_BYTES = 256 * 1024;
// Bodies of control requests are small JSON objects.
constexpr qsizetype HTTP_MAX_BODY_BYTES = 4096;

// The web view's HTTP server: the page, the versioned JSON API and the live stream, read from a
// CHttpLineModel, and the guarded control endpoints, which it validates and hands on as signals.
// It lives on a thread of its own; nothing it does waits for the line or its document.
class CHttpServer : public QAbstractHttpServer
{
  Q_OBJECT

public:
  // token empty: no control. texts: the page's fixed texts, by name.
  CHttpServer(const QByteArray& token, const QJsonObject& texts, QObject* pParent = nullptr);
  ~CHttpServer() override;

  CHttpLineModel& GetModel() { return m_model; }
  // Listens on address:nPort (0: a free port), with TLS when configuration is not null. The port
  // listened on, or 0 with the system's reason in strError.
  quint16 Listen(const QHostAddress& address, quint16 nPort, const QSslConfiguration& configuration,
                 QString& strError);
  int GetStreamCount() const { return int(m_streams.size()); }
  // How many stream readers were dropped for not reading.
  int GetDroppedCount() const { return m_nDropped; }

signals:
  // A control request that passed the guard and the checks: press key strKey (its command) on
  // nAddress, or send limits; strClient names the client's address for the events.
  void KeyRequested(int nAddress, const QString& strKey, const QString& strCommand, const QString& strClient);
  void LimitsRequested(int nAddress, double dUnder, double dOver, double dTare, int nUnit,
                       const QString& strClient);

protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* pSocket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* pSocket) override;

private:
  void Route(const QHttpServerRequest& request, QTcpSocket* pSocket);
  // The line, with how many stream readers there are and how many were dropped.
  QJsonObject LineWithReaders() const;
  void ServeFile(QHttpServerResponder& responder, const QString& strName);
  void ServeStream(const QHttpServerRequest& request, QTcpSocket* pSocket);
  void Control(const QHttpServerRequest& request, QHttpServerResponder& responder, int nAddress,
               const QStringList& parts);
  void Broadcast(const QByteArray& message);
  bool WriteToStream(QTcpSocket* pSocket, const QByteArray& message);

  static void Json(QHttpServerResponder& responder, const QJsonObject& object,
                   QHttpServerResponder::StatusCode nStatus = QHttpServerResponder::StatusCode::Ok);
  static void Error(QHttpServerResponder& responder, QHttpServerResponder::StatusCode nStatus,
                    const QString& strText);
  // The number after ?since=, 0 when absent; false for one that is not a number.
  static bool ReadSince(const QHttpServerRequest& request, qint64& nSince);
  // Whether a Host header names a loopback address (127.0.0.0/8, ::1 or localhost), with or without a port.
  static bool IsLoopbackHost(const QByteArray& host);

  // Members are children too, so that they move to the server's thread with it.
  CHttpLineModel m_model;
  CHttpControlGuard m_guard;
  QJsonObject m_texts;
  CHttpListener* m_pListener = nullptr;
  // Listening on loopback only: a request must name a loopback host, so that a web page whose
  // name was re-pointed at this machine (DNS rebinding) cannot read the API through a browser.
  bool m_bLoopbackOnly = false;
  QList<QPointer<QTcpSocket>> m_streams;
  QTimer m_keepAlive;
  int m_nDropped = 0;
};
