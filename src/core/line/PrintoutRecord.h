#pragma once

#include "core/weight/WeightValue.h"

// One weighing an indicator printed: the gross line and the tare and net lines that went with it.
// Tare and net may be invalid values when the printout had no such line for this weighing.
struct CPrintoutRecord
{
  CWeightValue m_gross;
  CWeightValue m_tare;
  CWeightValue m_net;
};
