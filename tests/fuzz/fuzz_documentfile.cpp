// libFuzzer target: a whole document read from arbitrary bytes must load or end in a
// CArchiveException, never in a crash, a hang or an allocation without bound.
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/doc/WevoDoc.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize));
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_LOAD);
  // No plug-in patterns: measurements name leaders that are unknown, which the loader must refuse.
  CWevoDoc doc(QStringList{});
  try {
    doc.Serialize(ar);
  } catch (const CArchiveException&) {
  }
  return 0;
}
