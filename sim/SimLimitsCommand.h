#pragma once

#include "sim/SimUnit.h"

#include <QByteArray>
#include <optional>

// A set-limits command "!I000,under,over,tare,U" as the indicator reads it.
class CSimLimitsCommand
{
public:
  // Parses the command text (without address and CR LF). Fields hold digits with an optional
  // point, leading zeros and one optional minus sign; lb/oz fields hold pounds, a blank and
  // ounces. An empty field leaves that value as it was. nullopt for anything else.
  static std::optional<CSimLimitsCommand> Parse(const QByteArray& command);

  SimUnit m_eUnit = SimUnit::Kg;
  // The values in kilograms; nullopt for an empty field.
  std::optional<double> m_dUnderKg;
  std::optional<double> m_dOverKg;
  std::optional<double> m_dTareKg;
};
