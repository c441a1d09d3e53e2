#include "formula/ParamNumbering.h"

namespace orvelle::formula {

ParamNumbering NumberParameters(const NameTable& table) {
  ParamNumbering numbering;
  for (int k = 1; k <= table.NameCount && k <= MaxNames; ++k) {
    if (IsVariableName(table.Slots[k].name)) {
      numbering.VariableSlot = k;
    } else {
      numbering.Slots[numbering.Count++] = k;
    }
  }
  return numbering;
}

}  // namespace orvelle::formula
