#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>

// What CHttpControlGuard::Check decides about one control request.
enum HttpControlVerdict : int {
  HTTP_CONTROL_ALLOWED = 200,
  HTTP_CONTROL_NO_TOKEN = 401,  // no or a malformed Authorization header, or a wrong token
  HTTP_CONTROL_DISABLED = 403,  // the run was started without a token file
  HTTP_CONTROL_TOO_OFTEN = 429, // the client has used up its requests for now
};

// Guards the control endpoints: a request passes only with the run's token as a Bearer
// credential, compared in constant time, and only a few requests per second per client address
// are looked at at all, so that a token cannot be guessed by trying.
class CHttpControlGuard
{
public:
  // Requests a client may make at once, and how many it gets back per second.
  static constexpr int HTTP_CONTROL_BURST = 10;
  static constexpr int HTTP_CONTROL_PER_SECOND = 5;

  // An empty token disables control.
  explicit CHttpControlGuard(const QByteArray& token);

  bool IsEnabled() const { return !m_token.isEmpty(); }
  // The verdict for a request from client carrying strAuthorization (the header's value).
  HttpControlVerdict Check(const QHostAddress& client, const QByteArray& authorization);

  // Whether a and b are equal, in a time that depends on their lengths only.
  static bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b);

private:
  struct CBucket
  {
    double m_dTokens = HTTP_CONTROL_BURST;
    qint64 m_nLastMs = 0;
  };

  bool TakeRequest(const QHostAddress& client);

  QByteArray m_token;
  QElapsedTimer m_clock;
  QHash<QString, CBucket> m_buckets;
};
