/*
 * Serves the web page, a JSON API and live event streams over HTTP, and passes control requests on
 * as signals. A request enters at handleRequest and is sorted by Route, which answers from the
 * built-in files or from m_model, opens a stream, or calls Control. Changes in the model arrive
 * through Published and go to the open streams through Broadcast, as do the keep-alive comments.
 * Control never touches the line itself: it checks the request and emits KeyRequested or
 * LimitsRequested. Listen has to succeed before requests arrive, and it decides whether Host
 * headers are checked.
 */
#include "cli/http/HttpServer.h"

#include "cli/CliStrings.h"
#include "cli/http/HttpListener.h"
#include "core/line/RequestText.h"
#include "core/weight/WeightValue.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTcpSocket>
#include <cmath>

namespace {

using Status = QHttpServerResponder::StatusCode;

// Comments keep a stream's connection alive through proxies and show a dead reader soon.
constexpr int HTTP_KEEPALIVE_MS = 15000;
// Limits the indicator takes: seven characters for a number, whole pounds 0 to 99.
constexpr int HTTP_LIMIT_WIDTH = 7;
constexpr double HTTP_MAX_POUNDS = 99.0;

// The panel's keys by the name the API gives them, with the command each sends.
struct CHttpKey
{
  const char* m_pszName;
  const char* m_pszCommand;
};
// Control searches this table and also lists its names in the answer to an unknown key.
constexpr CHttpKey HTTP_KEYS[] = {
    {"target", "VB0"}, {"print", "VB1"}, {"zero", "VB2"}, {"over", "VB3"},
    {"id", "VB4"},     {"tare", "VB5"},  {"unit", "VB6"}, {"under", "VB7"},
};

// The files of the page, compiled into the program; nothing is ever read from disk.
struct CHttpFile
{
  const char* m_pszPath;
  const char* m_pszResource;
  const char* m_pszType;
};
// Route accepts the paths in this table and ServeFile looks them up again, so one entry is enough
// to add a file.
constexpr CHttpFile HTTP_FILES[] = {
    {"/", ":/http/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/http/app.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/http/style.css", "text/css; charset=utf-8"},
};

// Headers every answer carries: no caching of live data, no sniffing, no framing, no referrer.
#define HTTP_COMMON_HEADERS                                                                                  \
  {"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}, {"X-Frame-Options", "DENY"},         \
  {                                                                                                          \
    "Referrer-Policy", "no-referrer"                                                                         \
  }

// Finds the unit code whose text equals strName exactly, including case; -1 if there is none.
int UnitCode(const QString& strName)
{
  for (int nUnit = WEIGHT_UNIT_KG; nUnit <= WEIGHT_UNIT_LB_OZ; ++nUnit) {
    if (CWeightValue::UnitText(nUnit) == strName)
      return nUnit;
  }
  return -1;
}

} // namespace

// An empty token makes the model report "control" as false.
CHttpServer::CHttpServer(const QByteArray& token, const QJsonObject& texts, QObject* pParent)
    : QAbstractHttpServer(pParent), m_model(!token.isEmpty(), this), m_guard(token), m_texts(texts),
      m_keepAlive(this)
{
  connect(&m_model, &CHttpLineModel::Published, this, &CHttpServer::Broadcast);
  m_keepAlive.setInterval(HTTP_KEEPALIVE_MS);
  connect(&m_keepAlive, &QTimer::timeout, this, [this] { Broadcast(QByteArrayLiteral(": keep-alive\n\n")); });
  m_keepAlive.start();
}

CHttpServer::~CHttpServer() = default;

// Returns the port in use, or 0 with strError filled on failure. For nPort 0 the system picks a
// free port, and the return value is how the caller learns it.
quint16 CHttpServer::Listen(const QHostAddress& address, quint16 nPort,
                            const QSslConfiguration& configuration, QString& strError)
{
  auto* pListener = new CHttpListener(this);
  // A null configuration means plain HTTP.
  if (!configuration.isNull())
    pListener->EnableTls(configuration);
  if (!pListener->listen(address, nPort)) {
    strError = pListener->errorString();
    delete pListener;
    return 0;
  }
  m_pListener = pListener;
  // Decides whether Route checks the Host header of requests.
  m_bLoopbackOnly = address.isLoopback();
  bind(pListener);
  return pListener->serverPort();
}

bool CHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* pSocket)
{
  // The limits of the connection start afresh after the answer, so that the next request on a
  // kept-open connection is not added to this one's bytes and time.
  Route(request, pSocket);
  if (m_pListener)
    m_pListener->RequestDone(pSocket);
  // Always true, since Route answers unknown paths too; false would make the base class call
  // missingHandler on top of that.
  return true;
}

void CHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* pSocket)
{
  QHttpServerResponder responder = makeResponder(request, pSocket);
  Error(responder, Status::NotFound, CliString(IDS_CLI_HTTP_NOT_FOUND));
}

void CHttpServer::Route(const QHttpServerRequest& request, QTcpSocket* pSocket)
{
  if (m_bLoopbackOnly && !IsLoopbackHost(request.value(QByteArrayLiteral("Host")))) {
    QHttpServerResponder responder = makeResponder(request, pSocket);
    Error(responder, Status::Forbidden, CliString(IDS_CLI_HTTP_FOREIGN_HOST));
    return;
  }
  const QString strPath = request.url().path();
  const bool bGet = request.method() == QHttpServerRequest::Method::Get;
  const bool bPost = request.method() == QHttpServerRequest::Method::Post;

  for (const CHttpFile& file : HTTP_FILES) {
    if (strPath == QLatin1String(file.m_pszPath)) {
      QHttpServerResponder responder = makeResponder(request, pSocket);
      if (bGet)
        ServeFile(responder, strPath);
      else
        Error(responder, Status::MethodNotAllowed, CliString(IDS_CLI_HTTP_METHOD));
      return;
    }
  }
  static const QString strApi = QStringLiteral("/api/v1/");
  if (!strPath.startsWith(strApi)) {
    missingHandler(request, pSocket);
    return;
  }
  // "/api/v1/indicators/05/keys/zero" gives "indicators", "05", "keys", "zero". A trailing slash
  // adds an empty part, so "line/" is not "line".
  const QStringList parts = strPath.mid(strApi.size()).split(QLatin1Char('/'));
  // Handled before the responder below is created, because ServeStream makes its own.
  if (parts == QStringList{QStringLiteral("stream")} && bGet) {
    ServeStream(request, pSocket);
    return;
  }
  QHttpServerResponder responder = makeResponder(request, pSocket);
  const QString strWhat = parts.value(0);
  // "stream" is listed for its wrong methods: a GET has already left above, so what arrives here
  // gets the 405 answer.
  if (parts.size() == 1 && (strWhat == QLatin1String("line") || strWhat == QLatin1String("indicators") ||
                            strWhat == QLatin1String("events") || strWhat == QLatin1String("records") ||
                            strWhat == QLatin1String("stream"))) {
    if (!bGet) {
      Error(responder, Status::MethodNotAllowed, CliString(IDS_CLI_HTTP_METHOD));
      return;
    }
    // The branches below are ordered so that "since" is read just for events and records; a
    // malformed one does no harm to the other two.
    qint64 nSince = 0;
    if (strWhat == QLatin1String("line"))
      Json(responder, LineWithReaders());
    else if (strWhat == QLatin1String("indicators"))
      Json(responder, QJsonObject{{QStringLiteral("version"), HTTP_API_VERSION},
                                  {QStringLiteral("indicators"), m_model.Indicators()}});
    else if (!ReadSince(request, nSince))
      Error(responder, Status::BadRequest, CliString(IDS_CLI_HTTP_BAD_SINCE));
    else if (strWhat == QLatin1String("events"))
      Json(responder, m_model.Events(nSince));
    else
      Json(responder, m_model.Records(nSince));
    return;
  }
  if (strWhat == QLatin1String("indicators") && parts.size() >= 2) {
    // Addresses are written with two digits ("05"), as everywhere in the program.
    bool bOk = false;
    const int nAddress = parts[1].toInt(&bOk, 10);
    // The length is checked along with the number: "05" finds address 5, while "5" and "005" are
    // not found.
    const std::optional<QJsonObject> indicator =
        bOk && parts[1].size() == 2 ? m_model.Indicator(nAddress) : std::nullopt;
    if (!indicator) {
      Error(responder, Status::NotFound, CliString(IDS_CLI_HTTP_NO_INDICATOR).arg(parts[1]));
      return;
    }
    if (parts.size() == 2) {
      if (bGet)
        Json(responder, *indicator);
      else
        Error(responder, Status::MethodNotAllowed, CliString(IDS_CLI_HTTP_METHOD));
      return;
    }
    // The part counts checked here are what Control relies on when it reads parts[2] and, for
    // keys, parts[3].
    const bool bKey = parts.size() == 4 && parts[2] == QLatin1String("keys");
    const bool bLimits = parts.size() == 3 && parts[2] == QLatin1String("limits");
    if (bKey || bLimits) {
      if (bPost)
        Control(request, responder, nAddress, parts);
      else
        Error(responder, Status::MethodNotAllowed, CliString(IDS_CLI_HTTP_METHOD));
      return;
    }
  }
  Error(responder, Status::NotFound, CliString(IDS_CLI_HTTP_NOT_FOUND));
}

QJsonObject CHttpServer::LineWithReaders() const
{
  // The stream counts belong to the server, not the model, so they appear in this answer but not
  // in the "line" messages of a stream.
  QJsonObject line = m_model.Line();
  line.insert(QStringLiteral("streams"), GetStreamCount());
  line.insert(QStringLiteral("droppedStreams"), m_nDropped);
  return line;
}

// Looks the path up again for its resource and type. A resource that cannot be opened is answered
// with 404.
void CHttpServer::ServeFile(QHttpServerResponder& responder, const QString& strPath)
{
  for (const CHttpFile& file : HTTP_FILES) {
    if (strPath != QLatin1String(file.m_pszPath))
      continue;
    QFile resource(QString::fromLatin1(file.m_pszResource));
    if (!resource.open(QIODevice::ReadOnly))
      break;
    QByteArray content = resource.readAll();
    // The page's fixed texts come from the program's string table, as JSON in a data block; "<"
    // is escaped so that no text can end the block.
    if (strPath == QLatin1String("/")) {
      QByteArray texts = QJsonDocument(m_texts).toJson(QJsonDocument::Compact);
      // In JSON a "<" can occur only inside a string, where the escape stands for the same
      // character, so the page reads its texts unchanged.
      texts.replace("<", "\\u003c");
      content.replace("@TEXTS@", texts);
    }
    // The policy lets scripts and styles load from this server only and blocks inline ones, so the
    // page's code has to stay in files of its own.
    responder.write(content, {{"Content-Type", file.m_pszType},
                              {"Content-Security-Policy",
                               "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                               "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
                              HTTP_COMMON_HEADERS});
    return;
  }
  Error(responder, Status::NotFound, CliString(IDS_CLI_HTTP_NOT_FOUND));
}

// Starts an answer that does not end: the responder sends the headers and the first bytes, after
// which messages are written straight to the socket.
void CHttpServer::ServeStream(const QHttpServerRequest& request, QTcpSocket* pSocket)
{
  {
    QHttpServerResponder responder = makeResponder(request, pSocket);
    responder.writeStatusLine(Status::Ok);
    responder.writeHeaders({{"Content-Type", "text/event-stream"}, HTTP_COMMON_HEADERS});
    // The body runs until either side closes: a reader that lost it comes back after this wait.
    responder.writeBody(QByteArrayLiteral("retry: 2000\n\n"));
  }
  // Ends the time limits for this socket and takes its incoming bytes away from the HTTP server;
  // an open stream would otherwise be closed as idle.
  if (m_pListener)
    m_pListener->MarkStream(pSocket);
  // Joining the list before the snapshot loses no change, as no Broadcast can run until this
  // method returns to the event loop. A QPointer turns null when its socket is destroyed, which
  // Broadcast relies on.
  m_streams.append(QPointer<QTcpSocket>(pSocket));
  for (const QByteArray& message : m_model.Snapshot()) {
    // After a failed write the socket is already aborted; its entry stays in the list until the
    // next Broadcast removes it.
    if (!WriteToStream(pSocket, message))
      return;
  }
}

// Sends the message to the open streams and clears out the ones that are gone, so the list is
// tidied at the latest by the next keep-alive.
void CHttpServer::Broadcast(const QByteArray& message)
{
  // The index moves on only past a stream that is kept; after removeAt the next one already stands
  // at i.
  for (qsizetype i = 0; i < m_streams.size();) {
    QTcpSocket* pSocket = m_streams[i].data();
    if (pSocket && pSocket->state() == QAbstractSocket::ConnectedState && WriteToStream(pSocket, message)) {
      ++i;
      continue;
    }
    m_streams.removeAt(i);
  }
}

// Returns false if the stream was dropped. Bytes still waiting count together with the new
// message, so the bound holds after the write too. Only these drops are counted in m_nDropped, not
// readers that closed the connection themselves.
bool CHttpServer::WriteToStream(QTcpSocket* pSocket, const QByteArray& message)
{
  // A reader that does not take what it is sent is dropped, never waited for: the messages it
  // missed are in the API for when it comes back.
  if (pSocket->bytesToWrite() + message.size() > HTTP_STREAM_BACKLOG_BYTES) {
    ++m_nDropped;
    pSocket->abort();
    return false;
  }
  pSocket->write(message);
  return true;
}

// Expects Route to have checked the method, the shape of parts and that nAddress is configured.
// The checks run from the caller's right to control, through body size and line state, to the
// content, and the first failure answers.
void CHttpServer::Control(const QHttpServerRequest& request, QHttpServerResponder& responder, int nAddress,
                          const QStringList& parts)
{
  const QHostAddress client = request.remoteAddress();
  // The token is judged before the body is looked at: 403 if control is off, 429 for too many
  // attempts, 401 for a wrong token.
  switch (m_guard.Check(client, request.value(QByteArrayLiteral("authorization")))) {
  case HTTP_CONTROL_DISABLED:
    Error(responder, Status::Forbidden, CliString(IDS_CLI_HTTP_NO_CONTROL));
    return;
  case HTTP_CONTROL_TOO_OFTEN:
    Error(responder, Status::TooManyRequests, CliString(IDS_CLI_HTTP_TOO_OFTEN));
    return;
  case HTTP_CONTROL_NO_TOKEN:
    Error(responder, Status::Unauthorized, CliString(IDS_CLI_HTTP_BAD_TOKEN));
    return;
  case HTTP_CONTROL_ALLOWED:
    break;
  }
  if (request.body().size() > HTTP_MAX_BODY_BYTES) {
    Error(responder, Status::PayloadTooLarge, CliString(IDS_CLI_HTTP_TOO_LARGE));
    return;
  }
  // A command for a line that is offline is refused with 409 instead of being handed on.
  if (!m_model.IsLineOnline()) {
    Error(responder, Status::Conflict, CliString(IDS_CLI_HTTP_OFFLINE));
    return;
  }
  const QString strClient = client.toString();
  if (parts[2] == QLatin1String("keys")) {
    for (const CHttpKey& key : HTTP_KEYS) {
      if (parts[3] == QLatin1String(key.m_pszName)) {
        // The answer is 202 because the request has only been passed on; it does not say that the
        // indicator has acted. For "zero" the signal carries the name together with its command
        // "VB2".
        emit KeyRequested(nAddress, parts[3], QString::fromLatin1(key.m_pszCommand), strClient);
        Json(responder, QJsonObject{{QStringLiteral("queued"), true}}, Status::Accepted);
        return;
      }
    }
    QStringList names;
    for (const CHttpKey& key : HTTP_KEYS)
      names.append(QString::fromLatin1(key.m_pszName));
    Error(responder, Status::BadRequest, CliString(IDS_CLI_HTTP_BAD_KEY).arg(parts[3], names.join(u", ")));
    return;
  }

  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(request.body(), &parseError);
  // If the body is not a JSON object, this is an empty object, so the reads below do no harm and
  // the combined check refuses it.
  const QJsonObject body = document.object();
  const int nUnit = UnitCode(body.value(QStringLiteral("unit")).toString());
  const QJsonValue under = body.value(QStringLiteral("under"));
  const QJsonValue over = body.value(QStringLiteral("over"));
  const QJsonValue tare = body.value(QStringLiteral("tare"));
  // "under" and "over" must be numbers. "tare" may be left out and then counts as 0, but a null or
  // a string is refused. Plain ounces are refused along with unknown units.
  if (parseError.error != QJsonParseError::NoError || !document.isObject() || !under.isDouble() ||
      !over.isDouble() || !(tare.isUndefined() || tare.isDouble()) || nUnit < 0 || nUnit == WEIGHT_UNIT_OZ) {
    Error(responder, Status::BadRequest, CliString(IDS_CLI_HTTP_BAD_LIMITS));
    return;
  }
  // The indicator can be dereferenced unchecked because Route has just found it and the model
  // changes on this same thread. A missing "limitDecimals" gives 0 decimals.
  const int nDecimals = m_model.Indicator(nAddress)->value(QStringLiteral("limitDecimals")).toInt();
  // All three numbers are checked before the signal, so one bad value stops the whole request. In
  // pounds and ounces, under 5 with over 120 sends nothing, since 120 is above 99.
  for (const double dValue : {under.toDouble(), over.toDouble(), tare.toDouble()}) {
    // A number the indicator's field cannot hold would be sent as an empty field.
    const bool bFits = nUnit == WEIGHT_UNIT_LB_OZ
                           ? dValue >= 0.0 && dValue <= HTTP_MAX_POUNDS
                           : !FormatFixed(dValue, HTTP_LIMIT_WIDTH, nDecimals).isEmpty();
    if (!std::isfinite(dValue) || !bFits) {
      Error(responder, Status::BadRequest, CliString(IDS_CLI_HTTP_LIMIT_RANGE).arg(dValue));
      return;
    }
  }
  emit LimitsRequested(nAddress, under.toDouble(), over.toDouble(), tare.toDouble(), nUnit, strClient);
  Json(responder, QJsonObject{{QStringLiteral("queued"), true}}, Status::Accepted);
}

// Takes any status, so results and errors leave with the same content type and headers.
void CHttpServer::Json(QHttpServerResponder& responder, const QJsonObject& object, Status nStatus)
{
  responder.write(QJsonDocument(object).toJson(QJsonDocument::Compact),
                  {{"Content-Type", "application/json"}, HTTP_COMMON_HEADERS}, nStatus);
}

// Errors are JSON with the API version as well, so a reader parses every API answer in one way.
void CHttpServer::Error(QHttpServerResponder& responder, Status nStatus, const QString& strText)
{
  Json(responder,
       QJsonObject{{QStringLiteral("version"), HTTP_API_VERSION}, {QStringLiteral("error"), strText}},
       nStatus);
}

// Without "since" the number is 0 and the request is valid; an empty, non-numeric or negative
// value returns false, and nSince must then not be used.
bool CHttpServer::ReadSince(const QHttpServerRequest& request, qint64& nSince)
{
  nSince = 0;
  const QUrlQuery query = request.query();
  if (!query.hasQueryItem(QStringLiteral("since")))
    return true;
  bool bOk = false;
  nSince = query.queryItemValue(QStringLiteral("since")).toLongLong(&bOk, 10);
  return bOk && nSince >= 0;
}

// Takes a Host value with or without a port and accepts "localhost" or a numeric loopback address.
bool CHttpServer::IsLoopbackHost(const QByteArray& host)
{
  QByteArray name = host.trimmed().toLower();
  if (name.startsWith('[')) {
    const qsizetype nEnd = name.indexOf(']');
    if (nEnd < 0)
      return false;
    name = name.mid(1, nEnd - 1);
  } else if (name.count(':') == 1) {
    name = name.left(name.indexOf(':'));
  }
  if (name == "localhost")
    return true;
  QHostAddress address;
  // setAddress parses numeric addresses and resolves no names, so a domain name fails here even if
  // it points to this machine.
  return address.setAddress(QString::fromLatin1(name)) && address.isLoopback();
}
