/*
 * Forwards each delivery call to the wrapped output, which must outlive this object because only a
 * raw pointer is kept.
 */
#include "core/output/OutputTarget.h"

#include "core/output/Output.h"

int COutputTarget::Open()
{
  return m_pOutput->Open();
}

int COutputTarget::Write(const char* pData, quint32 nLength)
{
  return m_pOutput->Write(pData, nLength);
}

QString COutputTarget::GetFailureText() const
{
  return m_pOutput->GetWriteError();
}
