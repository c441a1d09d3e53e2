/*
 * Finds, applies and checks the user's limits on single parameters; ApplyConstraint copies values
 * unchecked, so ConstraintProblem has to be asked separately.
 */
#include "fit/ParameterConstraint.h"

#include <cmath>

#include "formula/Scanner.h"
#include "refine/Solve.h"

namespace orvelle::fit {

const ParameterConstraint* ConstraintOf(const std::vector<ParameterConstraint>& constraints,
                                        const std::string& name) {
  const std::string wanted = formula::UpperCaseText(name);
  // The first match wins over later duplicates, and the returned pointer is into the caller's
  // vector.
  for (const ParameterConstraint& c : constraints) {
    if (formula::UpperCaseText(c.Name) == wanted) return &c;
  }
  return nullptr;
}

void ApplyConstraint(const ParameterConstraint& constraint, refine::ParameterSpec& parameter) {
  // Without a fixed value Start stays as the caller set it, while the other fields are
  // overwritten.
  if (constraint.Fixed) parameter.Start = *constraint.Fixed;
  parameter.Fixed = constraint.Fixed.has_value();
  parameter.Lower = constraint.Lower;
  parameter.Upper = constraint.Upper;
}

std::optional<std::string> ConstraintProblem(const ParameterConstraint& c) {
  for (const std::optional<double>& value : {c.Fixed, c.Lower, c.Upper}) {
    if (value && !std::isfinite(*value)) return "a value for " + c.Name + " is out of range";
  }
  // Equal bounds are refused: with both at 2, 2 < 2 is false.
  if (c.Lower && c.Upper && !(*c.Lower < *c.Upper)) {
    return "the lower bound of " + c.Name + " is not below its upper bound";
  }
  if (c.Fixed && ((c.Lower && *c.Fixed < *c.Lower) || (c.Upper && *c.Fixed > *c.Upper))) {
    return "the fixed value of " + c.Name + " lies outside its bounds";
  }
  return std::nullopt;
}

}  // namespace orvelle::fit
