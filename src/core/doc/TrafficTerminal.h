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

  // Appends one piece of raw traffic, one character per byte (Latin-1), as it went to or came from
  // the line; the terminal changes it for showing (TerminalText) before appending.
  virtual void AppendTraffic(const QString& strText) = 0;
};
