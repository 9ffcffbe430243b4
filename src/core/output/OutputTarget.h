#pragma once

#include "core/output/DeliveryTarget.h"

class COutput;

// An output as the target of its delivery: opening and writing go to the output unchanged.
class COutputTarget : public CDeliveryTarget
{
public:
  explicit COutputTarget(COutput* pOutput) : m_pOutput(pOutput) {}

  int Open() override;
  int Write(const char* pData, quint32 nLength) override;
  QString GetFailureText() const override;

private:
  COutput* m_pOutput;
};
