#pragma once

// The parameters of a problem from a formula and starting values given by name, as the front
// ends that take a formula and names (the batch command, the Python module) build them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refine/Solve.h"

namespace orvelle::refine {

struct NamedStarts {
  // The formula's parameters in the run's order, as the report names them, each with its start.
  std::vector<ParameterSpec> Parameters;
  // The formula check's refusal, as the run gives it.
  std::optional<std::string> Refusal;
  // '"q" is not a parameter of the formula', for the first name given that is none.
  std::optional<std::string> UnknownName;
};

// Checks formula (its blanks removed already) as a run does and numbers its parameters as the
// run does; each starts at the value starts gives for its name, compared without letter case (a
// later one for the same name wins), else at 1. Throws FloatFault for a number in the formula
// beyond the Real6 range, as the run does.
NamedStarts ParametersWithStarts(std::string_view formula,
                                 const std::vector<std::pair<std::string, double>>& starts);

}  // namespace orvelle::refine
