/*
 * Turns an OutputType code, such as the 16-bit type COutputMap::Serialize reads from a document,
 * into a default-constructed output or into a display name. An unknown code gives null from one
 * function and the "unknown" text from the other, so a new kind needs a case in both switches.
 */
#include "core/output/OutputFactory.h"

#include "core/CoreStrings.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"

std::unique_ptr<COutput> CreateOutput(int nType)
{
  switch (nType) {
  case OUTPUT_TYPE_FILE:
    return std::make_unique<CFileOutput>();
  case OUTPUT_TYPE_SERIAL:
    return std::make_unique<CSerialOutput>();
  case OUTPUT_TYPE_PRINTER:
    return std::make_unique<CPrinterOutput>();
  case OUTPUT_TYPE_DISPLAY:
    return std::make_unique<CDisplayOutput>();
  default:
    return nullptr;
  }
}

QString GetOutputTypeName(int nType)
{
  switch (nType) {
  case OUTPUT_TYPE_FILE:
    return CoreString(IDS_OUTPUT_TYPE_FILE);
  case OUTPUT_TYPE_SERIAL:
    return CoreString(IDS_OUTPUT_TYPE_SERIAL);
  case OUTPUT_TYPE_PRINTER:
    return CoreString(IDS_OUTPUT_TYPE_PRINTER);
  case OUTPUT_TYPE_DISPLAY:
    return CoreString(IDS_OUTPUT_TYPE_DISPLAY);
  default:
    return CoreString(IDS_OUTPUT_TYPE_UNKNOWN);
  }
}
