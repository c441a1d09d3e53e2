#pragma once

#include <map>
#include <optional>
#include <string>

#include "common/FloatFault.h"
#include "common/Real6.h"
#include "formula/FormulaEngine.h"
#include "formula/internal/ReductionEvaluator.h"

namespace orvelle::formula::testing {

// The result of one evaluation: a value, or the fault it raised.
struct Outcome {
  std::optional<FaultKind> fault;
  Real6 value;

  bool operator==(const Outcome& other) const {
    return fault == other.fault && value.RawBytes() == other.value.RawBytes();
  }
};

inline Outcome Evaluate(FormulaEngine& engine, const std::string& text, bool byReduction) {
  try {
    return {std::nullopt, Real6(byReduction ? reference::EvaluateFormulaByReduction(engine, text)
                                            : engine.EvaluateFormula(text))};
  } catch (const FloatFault& fault) {
    return {fault.Kind(), Real6()};
  }
}

// Discovers the names of text and sets the named values; names not given keep 0.
inline void SetValues(FormulaEngine& engine, const std::string& text,
                      const std::map<std::string, long double>& values) {
  engine.DiscoveryCompile(text);
  for (int k = 1; k <= engine.ParamTable.NameCount; ++k) {
    const auto it = values.find(engine.ParamTable.Slots[k].name);
    engine.ParamTable.Slots[k].value = Real6(it == values.end() ? 0.0L : it->second);
  }
}

}  // namespace orvelle::formula::testing
