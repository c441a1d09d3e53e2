#pragma once

#include <array>
#include <cstdint>

#include "formula/FormulaItem.h"

namespace orvelle::formula {

// The formula's names split into x and the parameters, as every run and command numbers them:
// every name but x is a parameter, in the order of the ParamTable's slots. A formula without x
// keeps all its names as parameters.
struct ParamNumbering {
  // The 1-based ParamTable slot of parameter k + 1, for k below Count; 0 behind them.
  std::array<std::int32_t, MaxNames> Slots{};
  // How many parameters the formula has.
  int Count = 0;
  // The slot of x; 0 when the formula has no x. The names are distinct without regard to case,
  // so at most one slot is x.
  int VariableSlot = 0;
};

// Numbers the names the ParamTable holds, as a discovery compile of the formula leaves them.
// Reads the names only.
ParamNumbering NumberParameters(const NameTable& table);

}  // namespace orvelle::formula
