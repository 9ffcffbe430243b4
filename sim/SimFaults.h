#pragma once

#include <QByteArray>
#include <chrono>

// The faults of one indicator; all off by default. Probabilities are 0..1 per reply.
class CSimFaults
{
public:
  // Neither answers nor acts on a request, as if it were not on the line.
  bool m_bSilent = false;
  // Silent as above for m_nSilentMs out of every m_nSilentEveryMs, counted from when the faults
  // were set: an indicator that drops off the line now and then (0: off).
  int m_nSilentMs = 0;
  int m_nSilentEveryMs = 0;
  // Leaves a reply out.
  double m_dDropProbability = 0.0;
  // Replaces one byte of a reply with a wrong one.
  double m_dGarbleProbability = 0.0;
  // Sends only a front part of a reply, without its end of line.
  double m_dCutProbability = 0.0;
  // Answers after this many milliseconds in place of the turnaround delay (0: off).
  int m_nLateMs = 0;
  // Sends m_unsolicitedLine by itself every this many milliseconds (0: off).
  int m_nUnsolicitedMs = 0;
  // Whether the indicator is silent at the time since the faults were set.
  bool IsSilentAt(std::chrono::milliseconds sinceSet) const
  {
    if (m_bSilent)
      return true;
    if (m_nSilentMs <= 0 || m_nSilentEveryMs <= 0)
      return false;
    return sinceSet.count() >= 0 && sinceSet.count() % m_nSilentEveryMs < m_nSilentMs;
  }

  QByteArray m_unsolicitedLine = QByteArrayLiteral("\x02"
                                                   "UNSOLICITED\r\n");
};
