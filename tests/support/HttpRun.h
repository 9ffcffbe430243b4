#pragma once

#include "tests/support/CliProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

// `wevo-cli run FILE --http 127.0.0.1:0 ...` started for a test: the URL it serves at, read from
// its stderr, and a stop by SIGTERM as a service manager would.
class CHttpRun
{
public:
  CHttpRun() = default;
  CHttpRun(const CHttpRun&) = delete;
  CHttpRun& operator=(const CHttpRun&) = delete;
  ~CHttpRun() { Stop(); }

  // Starts the run with extra arguments; false when it ended or named no URL within the time.
  bool Start(const QString& strSetup, const QStringList& extra = {}, int nTimeoutMs = 30000)
  {
    m_process.start(CliProgramPath(), QStringList{"run", strSetup, "--http", "127.0.0.1:0"} + extra);
    if (!m_process.waitForStarted(nTimeoutMs))
      return false;
    static const QRegularExpression url(QStringLiteral(R"((https?://127\.0\.0\.1:\d+/))"));
    const QDeadlineTimer deadline(nTimeoutMs);
    while (!deadline.hasExpired()) {
      m_err += m_process.readAllStandardError();
      const QRegularExpressionMatch match = url.match(QString::fromUtf8(m_err));
      if (match.hasMatch()) {
        m_base = QUrl(match.captured(1));
        return true;
      }
      if (m_process.state() != QProcess::Running)
        return false;
      m_process.waitForReadyRead(100);
    }
    return false;
  }

  // Ends the run with SIGTERM and waits for it; its exit code, or -1 when it had to be killed.
  int Stop()
  {
    if (m_process.state() == QProcess::NotRunning)
      return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.terminate();
    if (!m_process.waitForFinished(30000)) {
      m_process.kill();
      m_process.waitForFinished();
      return -1;
    }
    m_err += m_process.readAllStandardError();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
  }

  QUrl Url(const QString& strPath = {}) const { return m_base.resolved(QUrl(strPath)); }
  quint16 Port() const { return static_cast<quint16>(m_base.port()); }
  // What the run has written to stderr so far.
  QByteArray Err()
  {
    m_err += m_process.readAllStandardError();
    return m_err;
  }

private:
  QProcess m_process;
  QUrl m_base;
  QByteArray m_err;
};

// One answer of the web view.
struct CHttpAnswer
{
  int nStatus = 0;
  QByteArray contentType;
  QByteArray body;
  QJsonObject Json() const { return QJsonDocument::fromJson(body).object(); }
};

// Sends one request and waits for its answer (or 15 s).
inline CHttpAnswer Fetch(QNetworkAccessManager& manager, const QUrl& url, const QByteArray& method = "GET",
                         const QByteArray& body = {},
                         const QList<std::pair<QByteArray, QByteArray>>& headers = {})
{
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers)
    request.setRawHeader(name, value);
  QNetworkReply* pReply = manager.sendCustomRequest(request, method, body);
  QEventLoop loop;
  QObject::connect(pReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(15000, &loop, &QEventLoop::quit);
  loop.exec();
  CHttpAnswer answer;
  answer.nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.contentType = pReply->rawHeader("Content-Type");
  answer.body = pReply->readAll();
  pReply->deleteLater();
  return answer;
}
