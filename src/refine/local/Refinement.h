#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "refine/Solve.h"
#include "refine/local/LeastSquares.h"
#include "refine/model/PreciseModel.h"
#include "refine/stats/FitStatistics.h"

namespace orvelle::refine {

// Refines the least-squares fit of formula to data from start (one value per parameter, in
// the run's order) and computes the statistics at the parameters that stand. A formula the
// checks refuse or a wrong number of start values ends as a failed refinement. Never throws.
//
// Typical use after the search:
//   Refinement r = leastSquares ? Refine(text, {x, y}, searchParameters, options)
//                               : SkipRefinement(searchParameters, kLeastSquaresOnly);
//   for (const std::string& line : RefinementReportLines(r)) report.Append(line);
//   if (r.Statistics) ... draw *r.Model with r.Result.Parameters, and the band from
//   ConfidenceHalfWidth(*r.Statistics, gradient) with the model's gradient at each x
Refinement Refine(std::string_view formula, Observations data, std::span<const double> start,
                  const RefineOptions& options);
// The same with the formula compiled already, model (not null, the refinement's Model) and
// residuals its residual model over the used points; a weighted one's statistics take its sigma
// as known standard deviations where absoluteSigma says so.
Refinement Refine(std::shared_ptr<const PreciseModel> model, ResidualModel& residuals,
                  std::span<const double> start, const RefineOptions& options,
                  bool absoluteSigma = false);

// The refinement that failed before it began, for the given reason; the start stands.
Refinement FailedRefinement(std::span<const double> start, std::string reason);

// The refinement that was not attempted, for the given reason; the start stands.
Refinement SkipRefinement(std::span<const double> start, std::string reason);


}  // namespace orvelle::refine
