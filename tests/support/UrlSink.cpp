/*
 * Appends each URL it receives, keeping duplicates and arrival order.
 */
#include "tests/support/UrlSink.h"

void CUrlSink::Open(const QUrl& url)
{
  m_opened << url;
}
