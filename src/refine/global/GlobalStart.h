#pragma once

#include <span>
#include <string_view>

#include "refine/global/GlobalSearch.h"
#include "refine/local/LeastSquares.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {

// The global search for starting values on the refinement's own evaluator and local fit: plans
// the search from formula, the text model was compiled from (its separable parameters, and
// sample ranges for the abscissas of model's points), then runs GlobalSearch from start (one
// value per parameter, in the run's order) with a copy of model per worker and
// RefineLeastSquares with local as the local fit. Throws formula::FormulaRefused or FloatFault
// where the formula's graph cannot be built, and std::invalid_argument when start does not hold
// one value per parameter.
GlobalResult GlobalStart(const ResidualModel& model, std::string_view formula,
                         std::span<const double> start, const GlobalOptions& options,
                         const RefineOptions& local = {});

}  // namespace orvelle::refine
