#pragma once

#include <QString>

// The document's terminal: shows the raw traffic of the line.
class CTrafficTerminal
{
public:
  CTrafficTerminal() = default;
  CTrafficTerminal(const CTrafficTerminal&) = delete;
  CTrafficTerminal& operator=(const CTrafficTerminal&) = delete;
  virtual ~CTrafficTerminal() = default;

  // Appends text as it came from or went to the line; control characters are the terminal's to show.
  virtual void AppendTraffic(const QString& strText) = 0;
};
