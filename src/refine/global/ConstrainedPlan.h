#pragma once

#include "refine/global/GlobalSearch.h"
#include "refine/global/ParameterRoles.h"
#include "refine/model/ParameterMap.h"

namespace orvelle::refine {

// The sample range of a bounded parameter, in its solver coordinate (SampleRange::Bounds). Two
// finite bounds are the range itself, sampled evenly. One bound cuts the planned range of values
// there: a log range keeps its log scale, over positive values only, above a lower bound of 0 or
// more; any other range is sampled evenly over what is left; where nothing is left, over one
// planned width from the bound into the allowed side.
SampleRange BoundedRange(const SampleRange& planned, const BoundTransform& bounds);

// The search's plan for the free parameters of map, in map's coordinates, from the plan of the
// full formula: a held parameter is neither sampled nor solved; a bounded one is sampled inside
// its bounds, never solved linearly (its coordinate does not enter linearly).
GlobalProblem ConstrainPlan(const GlobalProblem& full, const ParameterMap& map);

}  // namespace orvelle::refine
