// libFuzzer target: loading scale records and texts from arbitrary bytes must end in a
// CArchiveException or a result, never in a crash, a hang or a huge allocation.
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/doc/ScaleTable.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize));
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_LOAD);
  try {
    CScaleTable table;
    table.SerializeAll(ar);
    QString str;
    while (!buffer.atEnd())
      ar >> str;
  } catch (const CArchiveException&) {
  }
  return 0;
}
