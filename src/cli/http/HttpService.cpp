/*
 * Runs a CHttpServer on its own thread and joins it to the document's feed. Start reads the TLS
 * files first, builds and connects the server on the caller's thread, then moves it to m_thread
 * and has it listen there; the URL is filled in last. Line data flows from the feed's signals to
 * the server's model, and checked control requests flow back to the feed. Stop also serves Start's
 * failed listen and the destructor.
 */
#include "cli/http/HttpService.h"

#include "cli/CliStrings.h"
#include "cli/http/HttpLineFeed.h"
#include "cli/http/HttpOptions.h"
#include "cli/http/HttpServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace {

// The page's fixed texts, from the string table, by the names the page's script uses.
QJsonObject PageTexts()
{
  const std::pair<const char*, int> texts[] = {
      {"title", IDS_CLI_HTTP_PAGE_TITLE},
      {"events", IDS_CLI_HTTP_PAGE_EVENTS},
      {"records", IDS_CLI_HTTP_PAGE_RECORDS},
      {"recordsRun", IDS_CLI_HTTP_PAGE_RECORDS_RUN},
      {"recordsDatabase", IDS_CLI_HTTP_PAGE_RECORDS_DB},
      {"token", IDS_CLI_HTTP_PAGE_TOKEN},
      {"send", IDS_CLI_HTTP_PAGE_SEND},
      {"under", IDS_CLI_HTTP_PAGE_UNDER},
      {"over", IDS_CLI_HTTP_PAGE_OVER},
      {"tare", IDS_CLI_HTTP_PAGE_TARE_FIELD},
      {"disconnected", IDS_CLI_HTTP_PAGE_DISCONNECTED},
      {"gross", IDS_CLI_HTTP_PAGE_GROSS},
      {"net", IDS_CLI_HTTP_PAGE_NET},
      {"time", IDS_CLI_HTTP_PAGE_TIME},
      {"indicator", IDS_CLI_HTTP_PAGE_INDICATOR},
  };
  QJsonObject object;
  for (const auto& [pszName, nId] : texts)
    object.insert(QLatin1String(pszName), CliString(static_cast<CliStringId>(nId)));
  return object;
}

// Fills configuration only once both files are read and parsed; on false it is untouched and
// strError names the file at fault.
bool ReadTls(const CHttpOptions& options, QSslConfiguration& configuration, QString& strError)
{
  QFile certFile(options.m_strCertFile);
  QFile keyFile(options.m_strKeyFile);
  if (!certFile.open(QIODevice::ReadOnly)) {
    strError = CliString(IDS_CLI_HTTP_TLS_READ).arg(options.m_strCertFile, certFile.errorString());
    return false;
  }
  if (!keyFile.open(QIODevice::ReadOnly)) {
    strError = CliString(IDS_CLI_HTTP_TLS_READ).arg(options.m_strKeyFile, keyFile.errorString());
    return false;
  }
  const QList<QSslCertificate> chain = QSslCertificate::fromDevice(&certFile, QSsl::Pem);
  if (chain.isEmpty()) {
    strError = CliString(IDS_CLI_HTTP_TLS_BAD).arg(options.m_strCertFile);
    return false;
  }
  // Read once into memory, because two parses may follow and the file would be at its end for the
  // second.
  const QByteArray keyBytes = keyFile.readAll();
  // QSslKey is null when the bytes hold no key of the named algorithm, so an RSA file fails here
  // and is taken by the second try; null after both means neither kind.
  QSslKey key(keyBytes, QSsl::Ec, QSsl::Pem);
  if (key.isNull())
    key = QSslKey(keyBytes, QSsl::Rsa, QSsl::Pem);
  if (key.isNull()) {
    strError = CliString(IDS_CLI_HTTP_TLS_BAD).arg(options.m_strKeyFile);
    return false;
  }
  configuration = QSslConfiguration::defaultConfiguration();
  configuration.setLocalCertificateChain(chain);
  configuration.setPrivateKey(key);
  configuration.setProtocol(QSsl::TlsV1_2OrLater);
  configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
  return true;
}

} // namespace

// A QThread must not be destroyed while it runs, so the thread is ended before m_thread goes.
CHttpService::~CHttpService()
{
  Stop();
}

bool CHttpService::Start(const CHttpOptions& options, CHttpLineFeed* pFeed, QString& strError)
{
  QSslConfiguration tls;
  // Without a certificate file tls stays null, which both Listen and the URL's scheme take to mean
  // plain HTTP.
  if (!options.m_strCertFile.isEmpty() && !ReadTls(options, tls, strError))
    return false;

  // No parent, since moveToThread refuses an object that has one.
  auto* pServer = new CHttpServer(options.m_token, PageTexts());
  CHttpLineModel* pModel = &pServer->GetModel();
  // Queued across the threads: the server sees copies, the feed carries out checked requests.
  QObject::connect(pFeed, &CHttpLineFeed::LineChanged, pModel, &CHttpLineModel::SetLine);
  QObject::connect(pFeed, &CHttpLineFeed::IndicatorChanged, pModel, &CHttpLineModel::SetIndicator);
  QObject::connect(pFeed, &CHttpLineFeed::IndicatorRemoved, pModel, &CHttpLineModel::RemoveIndicator);
  QObject::connect(pFeed, &CHttpLineFeed::EventAdded, pModel, &CHttpLineModel::AddEvent);
  QObject::connect(pFeed, &CHttpLineFeed::RecordAdded, pModel, &CHttpLineModel::AddRecord);
  QObject::connect(pFeed, &CHttpLineFeed::RecordsDatabaseFound, pModel, &CHttpLineModel::SetRecordsDatabase);
  QObject::connect(pServer, &CHttpServer::KeyRequested, pFeed, &CHttpLineFeed::PressKey);
  QObject::connect(pServer, &CHttpServer::LimitsRequested, pFeed, &CHttpLineFeed::SendLimits);
  pServer->moveToThread(&m_thread);
  m_thread.setObjectName(QStringLiteral("wevo-http"));
  m_thread.start();
  m_pServer = pServer;

  quint16 nPort = 0;
  QString strListenError;
  // Waits until Listen has run on the server's thread, so the locals captured by reference are
  // still alive when it writes them.
  QMetaObject::invokeMethod(
      pServer, [&] { nPort = pServer->Listen(options.m_address, options.m_nPort, tls, strListenError); },
      Qt::BlockingQueuedConnection);
  if (nPort == 0) {
    Stop();
    strError = CliString(IDS_CLI_HTTP_LISTEN)
                   .arg(options.m_address.toString())
                   .arg(options.m_nPort)
                   .arg(strListenError);
    return false;
  }
  m_url.setScheme(tls.isNull() ? QStringLiteral("http") : QStringLiteral("https"));
  m_url.setHost(options.m_address.toString());
  // The port really listened on: when m_nPort is 0 the system picks one, and the URL must show
  // that.
  m_url.setPort(nPort);
  m_url.setPath(QStringLiteral("/"));
  return true;
}

void CHttpService::Stop()
{
  if (!m_pServer)
    return;
  CHttpServer* pServer = m_pServer;
  m_pServer = nullptr;
  // Destroyed on its own thread, where its sockets live.
  QMetaObject::invokeMethod(
      pServer, [pServer] { delete pServer; }, Qt::BlockingQueuedConnection);
  // Only after the delete, which needs the thread's event loop still running.
  m_thread.quit();
  m_thread.wait();
}
