#pragma once

// A transport that plays a script, for line tests that count polls: bytes that "arrive" at a
// given poll, or a device that never falls quiet. Used from one thread. Header-only, tests alone.

#include "core/line/LineTransport.h"

#include <QByteArray>
#include <map>

class CScriptedTransport : public CLineTransport
{
public:
  bool Open(const CPortSettings& settings) override
  {
    m_settings = settings;
    ++m_nOpens;
    m_bOpen = m_bOpenSucceeds;
    return m_bOpen;
  }
  void Close() override { m_bOpen = false; }
  bool IsOpen() const override { return m_bOpen; }
  qint64 BytesWaiting() override
  {
    if (!m_bOpen)
      return 0;
    const auto it = m_arrivals.find(m_nPolls++);
    if (it != m_arrivals.end())
      m_pending += it->second;
    if (m_bEndless)
      m_pending += 'x';
    return m_pending.size();
  }
  qint64 Read(char* pData, qint64 nMax) override
  {
    const qint64 n = qMin<qint64>(nMax, m_pending.size());
    std::copy_n(m_pending.constData(), n, pData);
    m_pending.remove(0, n);
    return n;
  }
  bool Write(const char* pData, qint64 nCount) override
  {
    m_written.append(pData, nCount);
    if (m_pWriteLog)
      m_pWriteLog->append(pData, nCount);
    return m_bOpen;
  }

  // Bytes that arrive when the port is asked for the nPoll-th time (0-based).
  void ArriveAt(int nPoll, const QByteArray& bytes) { m_arrivals[nPoll] += bytes; }

  bool m_bOpenSucceeds = true;
  bool m_bEndless = false; // one more byte at every poll
  int m_nPolls = 0;        // how often the line asked for waiting bytes
  int m_nOpens = 0;
  QByteArray m_written;
  QByteArray* m_pWriteLog = nullptr; // a copy of the writes that outlives the transport
  CPortSettings m_settings;

private:
  bool m_bOpen = false;
  std::map<int, QByteArray> m_arrivals;
  QByteArray m_pending;
};
