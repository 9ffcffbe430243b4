#pragma once

#include <QString>
#include <QStringList>

class CMeasurement;
class CWevoDoc;

// The setting through which a measurement that offers its settings by name names the output it
// writes to.
constexpr const char* MEAS_SETTING_OUTPUT = "output";

// Measurements that name an output the set-up does not have. Such a file may come from an older
// set-up or a hand-edited text; its records would go nowhere without a word.
class CMissingOutputs
{
public:
  // The output measurement names when doc has no output of that exact name; empty when it has
  // one, names none, or does not say.
  static QString Find(CWevoDoc& doc, const CMeasurement& measurement);
  // One warning per such measurement of doc, in the collection's order: "Measurement Log book
  // writes to Nope, which this set-up does not have: its records go nowhere".
  static QStringList Warnings(CWevoDoc& doc);
  // The names of doc's outputs, sorted, for a message that lists them.
  static QStringList OutputNames(CWevoDoc& doc);
};
