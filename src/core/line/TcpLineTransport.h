#pragma once

#include "core/line/LineTransport.h"
#include "core/line/PortTrace.h"
#include "core/line/PortUrl.h"

#include <QByteArray>
#include <QString>
#include <chrono>

constexpr int TCP_CONNECT_TIMEOUT_MS = 2000;

// The line as a raw TCP stream to a serial device server ("socket://host:port"): the server's own
// line settings apply. Bytes that arrive are collected by BytesWaiting, so the count it gives is
// exactly what Read then hands out. A connection that drops or fails behaves like a vanished
// serial device: every operation fails at once, and the transport connects again at most once a
// second until the server answers. Losing the connection and making it again are noted for
// TakeNotices. One thread at a time uses a transport.
class CTcpLineTransport : public CLineTransport
{
public:
  CTcpLineTransport();
  ~CTcpLineTransport() override;

  // Connects within TCP_CONNECT_TIMEOUT_MS; false for a name that is not a network address, a host
  // that cannot be resolved, or a server that refuses or does not answer.
  bool Open(const CPortSettings& settings) override;
  void Close() override;
  bool IsOpen() const override { return m_bOpen; }
  qint64 BytesWaiting() override;
  // Waits on the socket; Telnet commands alone do not count as bytes waiting.
  bool WaitReadable(int nTimeoutMs) override;
  qint64 Read(char* pData, qint64 nMax) override;
  // Returns once the bytes are in the socket's send buffer; false when closed or the connection
  // failed.
  bool Write(const char* pData, qint64 nCount) override;

  // Why the last attempt to connect failed, after the port name ("socket://h:1: Connection
  // refused", or what is wrong with the name); empty once a connection is made.
  QString GetErrorText() const override { return m_strError; }
  // True while the connection is lost and not made again.
  bool HasFailed() const { return m_bOpen && m_fd < 0; }
  CPortTrace& Trace() { return m_trace; }

protected:
  // Run once a connection is made, before any line data: false drops the connection.
  virtual bool StartSession() { return true; }
  // Turns bytes from the socket into line data appended to m_rxData.
  virtual void Receive(const char* pData, qint64 nCount);
  // The bytes that carry line data on the wire.
  virtual QByteArray Encode(const char* pData, qint64 nCount) const;

  // Sends wire bytes as they are; false when the connection failed.
  bool SendWire(const QByteArray& bytes);
  // Waits up to nTimeoutMs for bytes and receives what came; false when the connection failed.
  bool ReceiveWithin(int nTimeoutMs);
  const CPortSettings& Settings() const { return m_settings; }

  QByteArray m_rxData;
  CPortTrace m_trace;

private:
  bool Connect();
  int ConnectTo(const struct addrinfo* pAddress, std::chrono::steady_clock::time_point tEnd);
  void SetSocketOptions();
  void CloseSocket();
  void LoseConnection(const QString& strWhy);
  bool EnsureConnected();
  // Receives whatever the socket holds without waiting; false when the connection failed.
  bool Drain();
  // Keeps the reason, after the port name, for GetErrorText.
  void SetError(const QString& strReason);

  CPortSettings m_settings;
  CPortUrl m_url;
  int m_fd;
  bool m_bOpen; // opened by the caller and not closed since, even while the connection is lost
  QString m_strError;
  QString m_strLost;         // why the connection was lost the last time
  bool m_bSessionUp = false; // the connection carries the line; its loss is told
  std::chrono::steady_clock::time_point m_tLastAttempt;
};
