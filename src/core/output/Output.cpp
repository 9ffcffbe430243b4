/*
 * Fallbacks for the output kinds: empty target and error texts, and a name archived by itself.
 */
#include "core/output/Output.h"

#include "core/doc/Archive.h"

QString COutput::GetTarget() const
{
  return QString();
}

void COutput::Serialize(CArchive& ar)
{
  if (ar.IsStoring())
    ar << m_strName;
  else
    ar >> m_strName;
}

COutput::~COutput() = default;

QString COutput::GetWriteError() const
{
  return QString();
}
