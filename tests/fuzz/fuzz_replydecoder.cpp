// libFuzzer target: every reply decoder and the request texts on arbitrary bytes must return one
// of their documented results, never crash, read out of bounds or hang.
#include "core/doc/Scale.h"
#include "core/line/ReplyDecoder.h"
#include "core/line/RequestText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
  const QByteArray bytes(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize));
  CScale scale;
  const int nStatus = DecodeStatusReply(bytes, scale);
  const int nLimits = DecodeLimitsReply(bytes, scale);
  if ((nStatus != 0 && nStatus != -1) || nLimits < -1 || nLimits > 4)
    std::abort();
  if (DecodeSegmentByte(bytes).isEmpty())
    std::abort();

  // The first byte splits the rest into a field and its unit, as the limits decoder hands them over.
  const QByteArrayView rest = QByteArrayView(bytes).sliced(nSize > 0 ? 1 : 0);
  const qsizetype nSplit = nSize > 0 ? std::min<qsizetype>(pData[0], rest.size()) : 0;
  CWeightValue value;
  if (!ParseLimitField(value, rest.first(nSplit), rest.sliced(nSplit)) && value.m_bValid)
    std::abort();
  if (!ParseWeightText(value, bytes) && value.m_bValid)
    std::abort();
  for (const CPrintoutRecord& record : DecodePrintout(bytes)) {
    if (!record.m_gross.m_bValid)
      std::abort();
  }

  if (nSize >= sizeof(double) + 2) {
    double dValue = 0.0;
    std::memcpy(&dValue, pData, sizeof(double));
    const int nWidth = static_cast<std::int8_t>(pData[sizeof(double)]);
    const int nDecimals = static_cast<std::int8_t>(pData[sizeof(double) + 1]);
    const QByteArray strFixed = FormatFixed(dValue, nWidth, nDecimals);
    if (!strFixed.isEmpty() && strFixed.size() < nWidth)
      std::abort();
  }
  RequestWireBytes(RequestFrame(nSize > 0 ? pData[0] - 128 : -1, bytes));
  return 0;
}
