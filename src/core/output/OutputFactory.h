#pragma once

#include <QString>
#include <memory>

class COutput;

// A new output of the kind nType (an OutputType code) with every field at its default; null for
// any code outside 1..4.
std::unique_ptr<COutput> CreateOutput(int nType);

// The kind's name from the string table ("file", "serial", "printer", "display"); "unknown" for any
// other code.
QString GetOutputTypeName(int nType);
