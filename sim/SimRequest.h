#pragma once

#include <QByteArray>
#include <chrono>

// One line received by the bus, as logged.
class CSimRequest
{
public:
  // The line as received, up to and including its LF.
  QByteArray m_raw;
  // The address of the prefix, or -1 without one.
  int m_nAddress = -1;
  // The command text after the prefix, without CR LF.
  QByteArray m_command;
  // When the LF arrived.
  std::chrono::steady_clock::time_point m_tArrival;
  // Whether an indicator answers it (after its faults) and the bytes it sends.
  bool m_bAnswered = false;
  QByteArray m_reply;
  // Set once the reply has been sent completely, or at once when nobody answers.
  bool m_bDone = false;
};
