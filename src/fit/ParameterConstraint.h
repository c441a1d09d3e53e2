#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvelle::refine {
struct ParameterSpec;
}

namespace orvelle::fit {

// What the user holds one parameter to in the least-squares refinement: fixed at a value (which
// the search before it keeps too), or inside bounds, either of them optional. Named as the
// formula writes it and matched without letter case; a name the formula lacks does nothing.
struct ParameterConstraint {
  std::string Name;
  std::optional<double> Fixed;
  std::optional<double> Lower = std::nullopt, Upper = std::nullopt;
};

// The constraint on name (compared without letter case), or null.
const ParameterConstraint* ConstraintOf(const std::vector<ParameterConstraint>& constraints,
                                        const std::string& name);

// Holds parameter to constraint as the refinement takes it: fixed (starting from the value as
// given) or not, and its bounds.
void ApplyConstraint(const ParameterConstraint& constraint, refine::ParameterSpec& parameter);

// Why the constraint cannot be, or nothing: "the lower bound of c is not below its upper bound",
// "the fixed value of c lies outside its bounds", or a value that is not finite.
std::optional<std::string> ConstraintProblem(const ParameterConstraint& constraint);

}  // namespace orvelle::fit
