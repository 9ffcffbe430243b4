/*
 * Carries a cause number and a file path out of a failed archive operation and gives each cause a
 * fixed English text.
 */
#include "core/doc/ArchiveException.h"

#include <utility>

CArchiveException::CArchiveException(int nCause, QString strFileName)
    : m_cause(nCause), m_strFileName(std::move(strFileName))
{
}

const char* CArchiveException::what() const noexcept
{
  // The texts are literals, so nothing is allocated here; m_cause is a plain int, so default
  // catches numbers outside the enum.
  switch (m_cause) {
  case none:
    return "no archive error";
  case genericException:
    return "archive write failed";
  case readOnly:
    return "write to an archive opened for loading";
  case endOfFile:
    return "unexpected end of archive";
  case writeOnly:
    return "read from an archive opened for storing";
  case badIndex:
    return "bad index in archive";
  case badClass:
    return "unknown object kind in archive";
  case badSchema:
    return "unexpected archive format";
  default:
    return "unknown archive error";
  }
}
