#pragma once

#include <QString>

class CWevoDoc;

// A set-up with every stored field of the line, the 99 scale records and one output of each kind
// away from its default, with the odd values the desktop program can store: codes and flag bits
// without a name, negative positions, a Windows path, texts in the code page and one it cannot
// hold. Measurements are each test's own.
class CFullSetup
{
public:
  // Fills a fresh doc. The line is left off-line; live state, which is never stored, is set too.
  static void Fill(CWevoDoc& doc);
  // The first field in which doc differs from what Fill stores, live state cleared, as
  // "field: found, expected"; "" when none does.
  static QString Mismatch(CWevoDoc& doc);
};
