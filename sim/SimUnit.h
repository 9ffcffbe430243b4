#pragma once

// The units an indicator can show, by the code the protocol uses for them.
enum class SimUnit : int { Kg = 0, G = 1, Lb = 2, Oz = 3, LbOz = 4 };

inline constexpr int SIM_UNIT_COUNT = 5;
