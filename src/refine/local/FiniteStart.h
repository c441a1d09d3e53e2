#pragma once

#include <span>
#include <vector>

#include "refine/model/ResidualModel.h"

namespace orvelle::refine {

// Where the model faults at start (a/b with a = b = 0, as in (exp(-a*x)-exp(-b*x))/(b-a) from
// a = b), the nearest point found by moving one parameter at a time by the smallest of a few
// relative steps (1e-9 up to 0.1 of its magnitude, or of 1 for a parameter near 0) at which the
// model is finite at every point; start itself where it is finite there or no step helps.
std::vector<double> FiniteStart(ResidualModel& model, std::span<const double> start);

}  // namespace orvelle::refine
