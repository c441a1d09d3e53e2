#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "refine/stats/FitStatistics.h"
#include "refine/local/LeastSquares.h"
#include "refine/model/PreciseModel.h"

namespace orvelle::refine {

// The whole refinement stage of a run: the local fit and its statistics.
struct Refinement {
  RefineResult Result;
  std::vector<std::string> Names;           // the parameters, as the report prints them
  std::optional<FitStatistics> Statistics;  // at Result.Parameters; none when skipped or failed
  // The model it evaluated, for drawing the curve; none where the formula was refused or the
  // refinement skipped.
  std::shared_ptr<const PreciseModel> Model;
};

// The reason a refinement with another error criterion is skipped.
inline constexpr const char* kLeastSquaresOnly = "applies to the least-squares criterion only";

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
// The same with the formula compiled already: model (not null) becomes the refinement's Model.
Refinement Refine(std::shared_ptr<const PreciseModel> model, Observations data,
                  std::span<const double> start, const RefineOptions& options);

// The refinement that failed before it began, for the given reason; the start stands.
Refinement FailedRefinement(std::span<const double> start, std::string reason);

// The refinement that was not attempted, for the given reason; the start stands.
Refinement SkipRefinement(std::span<const double> start, std::string reason);

// The report section: a heading line with the status and counts, the goodness of fit, and one
// line per parameter with its value, standard error and 95% confidence interval, in the
// report's number formats. The layout is stable; see RefineReport.cpp.
std::vector<std::string> RefinementReportLines(const Refinement& refinement);

}  // namespace orvelle::refine
