#pragma once

#include <QByteArray>
#include <QString>

// The plainest poller there is, to measure the line against: it sends a request, waits up to the
// reply timeout for the first byte of the answer and reads on until CR LF, with nothing else in
// between. It opens the device itself with termios and shares no code with the line.
class CReferencePoller
{
public:
  CReferencePoller() = default;
  CReferencePoller(const CReferencePoller&) = delete;
  CReferencePoller& operator=(const CReferencePoller&) = delete;
  ~CReferencePoller();

  // Opens the device raw at 9600 baud, the benchmark's line speed.
  bool Open(const QString& strPath);
  // One exchange: the bytes received for request (sent with CR LF appended), empty when nothing
  // came within nReplyTimeoutMs of sending it.
  QByteArray Exchange(const QByteArray& request, int nReplyTimeoutMs);

private:
  // Waits up to nMs for bytes and appends them; false when none came.
  bool ReadSome(QByteArray& received, int nMs);

  int m_fd = -1;
};
