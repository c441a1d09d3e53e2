#pragma once

#include <span>
#include <string_view>

#include "refine/global/GlobalSearch.h"
#include "refine/local/LeastSquares.h"
#include "refine/model/PreciseModel.h"

namespace orvelle::refine {

// The global search for starting values on the refinement's own evaluator and local fit: plans
// the search from formula (its separable parameters, and sample ranges for the abscissas of
// data), then runs GlobalSearch from start (one value per parameter, in the run's order) with
// a copy of model, formula's PreciseModel, per worker and RefineLeastSquares with local as the
// local fit. Throws formula::FormulaRefused or FloatFault for a formula the checks refuse, as
// PreciseModel does, and std::invalid_argument when start does not hold one value per parameter.
GlobalResult GlobalStart(const PreciseModel& model, std::string_view formula, Observations data,
                         std::span<const double> start, const GlobalOptions& options,
                         const RefineOptions& local = {});

}  // namespace orvelle::refine
