/*
 * Decides on a control request in a fixed order: is control enabled, has the client a request
 * left, is the bearer token right. The request is charged before the credential is looked at, so
 * wrong tokens use up the allowance too. Allowances are refilled from elapsed time when a client
 * returns, without a timer.
 */
#include "cli/http/HttpControlGuard.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {

// Buckets of clients not seen for this long are forgotten, so the table stays small.
constexpr qint64 HTTP_BUCKET_IDLE_MS = 60000;
constexpr qsizetype HTTP_BUCKET_TABLE_MAX = 1024;

} // namespace

CHttpControlGuard::CHttpControlGuard(const QByteArray& token) : m_token(token)
{
  m_clock.start();
}

bool CHttpControlGuard::ConstantTimeEqual(const QByteArray& a, const QByteArray& b)
{
  // Comparing digests makes the loop's length independent of the guess.
  const QByteArray digestA = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
  const QByteArray digestB = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
  // A length difference counts as unequal from the start, and the loop has no early exit that
  // would tell where the digests differ.
  unsigned char nDiff = a.size() == b.size() ? 0 : 1;
  for (qsizetype i = 0; i < digestA.size(); ++i)
    nDiff |= static_cast<unsigned char>(digestA[i] ^ digestB[i]);
  return nDiff == 0;
}

HttpControlVerdict CHttpControlGuard::Check(const QHostAddress& client, const QByteArray& authorization)
{
  if (!IsEnabled())
    return HTTP_CONTROL_DISABLED;
  if (!TakeRequest(client))
    return HTTP_CONTROL_TOO_OFTEN;
  static const QByteArray prefix("Bearer ");
  if (!authorization.startsWith(prefix))
    return HTTP_CONTROL_NO_TOKEN;
  return ConstantTimeEqual(authorization.mid(prefix.size()).trimmed(), m_token) ? HTTP_CONTROL_ALLOWED
                                                                                : HTTP_CONTROL_NO_TOKEN;
}

bool CHttpControlGuard::TakeRequest(const QHostAddress& client)
{
  const qint64 nNowMs = m_clock.elapsed();
  // Idle entries are swept only when the table is full; one last seen exactly 60000 ms ago stays.
  if (m_buckets.size() >= HTTP_BUCKET_TABLE_MAX) {
    for (auto it = m_buckets.begin(); it != m_buckets.end();)
      it = nNowMs - it->m_nLastMs > HTTP_BUCKET_IDLE_MS ? m_buckets.erase(it) : std::next(it);
  }
  const QString strKey = client.toString();
  auto it = m_buckets.find(strKey);
  if (it == m_buckets.end()) {
    // A full table of busy clients: newcomers wait rather than pushing the table past its bound.
    if (m_buckets.size() >= HTTP_BUCKET_TABLE_MAX)
      return false;
    it = m_buckets.insert(strKey, CBucket{HTTP_CONTROL_BURST, nNowMs});
  }
  CBucket& bucket = *it;
  // With 4 tokens left and 600 ms gone, 600 * 5 / 1000 adds 3 and gives 7; a long pause stops at
  // 10.
  bucket.m_dTokens =
      std::min<double>(HTTP_CONTROL_BURST, bucket.m_dTokens + double(nNowMs - bucket.m_nLastMs) *
                                                                  HTTP_CONTROL_PER_SECOND / 1000.0);
  // Moved on for a refused request too, since the time up to now has already been credited.
  bucket.m_nLastMs = nNowMs;
  if (bucket.m_dTokens < 1.0)
    return false;
  bucket.m_dTokens -= 1.0;
  return true;
}
