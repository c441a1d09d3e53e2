#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formula/FormulaItem.h"

namespace orvelle::formula {

class FormulaEngine;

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

// A formula's parameters after its discovery compile: their numbering and their names as the
// ParamTable spells them, in the same order.
struct CompiledParameters {
  ParamNumbering Numbering;
  // The name of parameter k + 1 at index k; Numbering.Count of them.
  std::vector<std::string> Names;
};

// Gives text, whose spaces the caller has removed for its own checks, a discovery compile in
// engine and numbers its parameters. Leaves the engine as DiscoveryCompile leaves it.
// Throws FloatFault as DiscoveryCompile.
CompiledParameters CompileParameters(FormulaEngine& engine, std::string_view text);

}  // namespace orvelle::formula
