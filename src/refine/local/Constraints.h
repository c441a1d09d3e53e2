#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "refine/Solve.h"
#include "refine/local/LeastSquares.h"
#include "refine/model/ParameterMap.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {

// Bounds are kept by the smooth transformation of MINUIT and lmfit (BoundTransform): the solvers
// and the search work in unconstrained coordinates on GSL's trust region unchanged, and every
// iterate lies inside the bounds by construction. The statistics are computed afterwards in
// the parameters' own terms, from the Jacobian of the free parameters at the end point: that is
// the covariance of the coordinates mapped back through the transformation's Jacobian,
// D C_u D with D = dv/du, which stays finite where D vanishes on a bound.

// Why the bounds of parameters cannot be kept, or nothing: "the lower bound of c is not below
// its upper bound" (a missing or infinite side is no bound; a NaN refuses).
std::optional<std::string> BoundsProblem(std::span<const ParameterSpec> parameters);

// The starts of parameters, one moved onto the nearer bound where it lies outside them.
std::vector<double> StartsInside(std::span<const ParameterSpec> parameters);

// How parameters are held, the bounds that moved starts; empty where none is fixed or bounded.
std::vector<ParameterLimit> LimitsOf(std::span<const ParameterSpec> parameters);

// The map that holds the fixed parameters of parameters at their starts and bounds the others;
// nothing where none is fixed or bounded, so that such a problem is solved as it always was.
std::optional<ParameterMap> MapOf(std::span<const ParameterSpec> parameters);

// Takes a refinement done in map's coordinates back to the full parameters: a free parameter
// the solver left next to a bound is tried on the bound itself, the others refitted (local, from
// where they are), and kept there unless that raises the RSS beyond rounding; then the
// statistics over the free parameters, at-bound ones included, at the full parameters of plain
// (the unconstrained residual model) and the limits with the bounds met. start: the full
// starting values (inside the bounds), which stand where the refinement did not improve on
// them. absoluteSigma: the statistics take a weighted fit's sigma as known standard deviations.
void FinishConstrained(Refinement& refinement, const ParameterMap& map,
                       const std::vector<ParameterLimit>& limits, std::span<const double> start,
                       const ResidualModel& plain, const RefineOptions& local,
                       bool absoluteSigma);

}  // namespace orvelle::refine
