#pragma once

// The refinement's routines started from a formula's PreciseModel or text, building on the spot
// what a run builds once (the model over the abscissas, the compiled model), for tests and the
// benchmarks that check one routine at a time.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "refine/stats/FitStatistics.h"
#include "refine/global/GlobalSearch.h"
#include "refine/local/LeastSquares.h"
#include "refine/model/PreciseModel.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine::testing {

// The residual model of formula over the points (x, y).
ResidualModel ModelOver(std::string_view formula, std::vector<double> x, std::vector<double> y);

// RefineLeastSquares on columns of model over data.X.
RefineResult RefineLeastSquares(const PreciseModel& model, Observations data,
                                std::span<const double> start, const RefineOptions& options);

// ComputeStatistics on columns of model over data.X, with the model's parameter names.
FitStatistics ComputeStatistics(const PreciseModel& model, Observations data,
                                std::span<const double> p);

// ConfidenceHalfWidth from model's gradient at x for the parameters p; nothing also where the
// model faults at x.
std::optional<double> ConfidenceHalfWidth(PreciseModel& model, const FitStatistics& statistics,
                                          std::span<const double> p, double x);

// GlobalStart with formula compiled here; throws what PreciseModel throws for it.
GlobalResult GlobalStart(std::string_view formula, Observations data, std::span<const double> start,
                         const GlobalOptions& options, const RefineOptions& local = {});

}  // namespace orvelle::refine::testing
