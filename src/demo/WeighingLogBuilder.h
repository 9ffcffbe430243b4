#pragma once

#include <QString>

class CWevoDoc;

// Adds "Weighing log" measurements to a set-up in code, as the demo and the tests make them: through
// the settings the leader offers by name, so that nothing here knows how the leader stores them.
class CWeighingLogBuilder
{
public:
  // Adds to doc a measurement strName of the "Weighing log" leader that writes to the output
  // strOutput, fields joined by ";"; false, doc unchanged, when doc's leaders have no
  // "Weighing log" or it refuses a setting.
  static bool Add(CWevoDoc& doc, const QString& strName, const QString& strOutput);
};
