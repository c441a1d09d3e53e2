/*
 * Runs a local refinement of a formula from given starting values and turns exceptions into a
 * Failed result with a reason.
 */
#include "refine/Refinement.h"

#include <exception>
#include <utility>

namespace orvelle::refine {

Refinement Refine(std::string_view formula, Observations data, std::span<const double> start,
                  const RefineOptions& options) {
  Refinement refinement;
  RefineResult& result = refinement.Result;
  // Set before anything can throw, so a formula that is refused still returns the starting values.
  result.Parameters.assign(start.begin(), start.end());
  try {
    PreciseModel model(formula);
    refinement.Names = model.ParameterNames();
    result = RefineLeastSquares(model, data, start, options);
    if (result.Status != RefineStatus::Failed) {
      refinement.Statistics = ComputeStatistics(model, data, result.Parameters);
    }
    // Moved last, because the statistics still need the model; after an exception Model stays
    // null.
    refinement.Model = std::make_shared<const PreciseModel>(std::move(model));
  } catch (const std::exception& e) {  // the formula's own refusal or fault
    result.Status = RefineStatus::Failed;
    result.Reason = e.what();
  }
  return refinement;
}

// Gives callers the same structure without running a fit.
Refinement SkipRefinement(std::span<const double> start, std::string reason) {
  Refinement refinement;
  refinement.Result.Status = RefineStatus::Skipped;
  refinement.Result.Reason = std::move(reason);
  refinement.Result.Parameters.assign(start.begin(), start.end());
  return refinement;
}

}  // namespace orvelle::refine
