/*
 * Checks a formula, lists its parameters and gives each the start named for it, or 1.
 */
#include "refine/NamedStarts.h"

#include "formula/FormulaCheck.h"
#include "formula/FormulaEngine.h"
#include "formula/ParamNumbering.h"
#include "formula/Scanner.h"

namespace orvelle::refine {

NamedStarts ParametersWithStarts(std::string_view formula,
                                 const std::vector<std::pair<std::string, double>>& starts) {
  NamedStarts named;
  // A refusal returns at once, with Parameters still empty.
  if ((named.Refusal = formula::CheckFormula(formula))) return named;
  formula::FormulaEngine engine;
  for (std::string& name : formula::CompileParameters(engine, formula).Names) {
    named.Parameters.push_back({std::move(name), 1});
  }
  // Starts are applied in order, so "a" = 2 followed by "A" = 3 leaves 3.
  for (const auto& [name, value] : starts) {
    const std::string wanted = formula::UpperCaseText(name);
    bool found = false;
    for (ParameterSpec& parameter : named.Parameters) {
      if (formula::UpperCaseText(parameter.Name) == wanted) {
        parameter.Start = value;
        found = true;
      }
    }
    // Only the first unknown name is kept; the known ones after it are still applied.
    if (!found && !named.UnknownName) {
      named.UnknownName = "\"" + name + "\" is not a parameter of the formula";
    }
  }
  return named;
}

}  // namespace orvelle::refine
