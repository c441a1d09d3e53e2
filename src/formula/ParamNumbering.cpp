/*
 * Splits a name table into the slot of x and the parameter slots in ascending order, then copies
 * the parameters' names in that order. The discovery compile must run first, since it fills the
 * table that both steps read.
 */
#include "formula/ParamNumbering.h"

#include "formula/FormulaEngine.h"

namespace orvelle::formula {

ParamNumbering NumberParameters(const NameTable& table) {
  ParamNumbering numbering;
  for (int k = 1; k <= table.NameCount && k <= MaxNames; ++k) {
    if (IsVariableName(table.Slots[k].name)) {
      numbering.VariableSlot = k;
    } else {
      // With the names a, x, b in slots 1 to 3, Slots becomes 1, 3 and VariableSlot 2.
      numbering.Slots[numbering.Count++] = k;
    }
  }
  return numbering;
}

CompiledParameters CompileParameters(FormulaEngine& engine, std::string_view text) {
  engine.DiscoveryCompile(text);
  CompiledParameters params{NumberParameters(engine.ParamTable), {}};
  params.Names.reserve(params.Numbering.Count);
  for (int k = 0; k < params.Numbering.Count; ++k) {
    params.Names.push_back(engine.ParamTable.Slots[params.Numbering.Slots[k]].name);
  }
  return params;
}

}  // namespace orvelle::formula
