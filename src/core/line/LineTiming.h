#pragma once

#include <QString>
#include <optional>

// How the line waits for replies. Described: a full reply-timeout sleep after each request and
// reads that poll in fixed steps, as the indicators were specified for. Fast: the same bytes in
// the same order, but each wait ends as soon as the reply's bytes are in. Chosen per machine (and
// per run on the command line), never stored in a set-up.
enum LineTiming {
  LINE_TIMING_DESCRIBED,
  LINE_TIMING_FAST,
};

// The setting's value for a timing: "described" or "fast".
QString LineTimingName(LineTiming eTiming);
// The timing for "described" or "fast" in any letter case; nullopt for any other text.
std::optional<LineTiming> ParseLineTiming(const QString& strName);

// The machine's choice, "Line/Timing" in the program's settings; described when unset or unknown.
LineTiming ReadLineTiming();
void WriteLineTiming(LineTiming eTiming);
