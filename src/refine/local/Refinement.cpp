/*
 * Runs a fit from given start values and gathers its outcome in one Refinement, turning a
 * std::exception on the way into a Failed status with its message. The formula overload compiles
 * the model, builds the residual model on it and passes both to the overload that does the
 * fitting. That one reads the names, fits, then computes statistics at the parameters reached.
 */
#include "refine/local/Refinement.h"

#include <exception>
#include <memory>
#include <utility>

#include "refine/model/ResidualModel.h"

namespace orvelle::refine {
namespace {

// A refinement that did not run, with its status and reason; the start stands.
Refinement Unrefined(RefineStatus status, std::span<const double> start, std::string reason) {
  Refinement refinement;
  refinement.Result.Status = status;
  refinement.Result.Reason = std::move(reason);
  refinement.Result.Parameters.assign(start.begin(), start.end());
  return refinement;
}

}  // namespace

Refinement Refine(std::string_view formula, Observations data, std::span<const double> start,
                  const RefineOptions& options) {
  std::shared_ptr<const PreciseModel> model;
  try {
    model = std::make_shared<const PreciseModel>(formula);
  } catch (const std::exception& e) {  // the formula's own refusal or fault
    return FailedRefinement(start, e.what());
  }
  try {
    ResidualModel residuals(*model, data);
    return Refine(std::move(model), residuals, start, options);
  } catch (const std::exception& e) {
    return FailedRefinement(start, e.what());
  }
}

Refinement Refine(std::shared_ptr<const PreciseModel> model, ResidualModel& residuals,
                  std::span<const double> start, const RefineOptions& options, bool absoluteSigma) {
  Refinement refinement;
  RefineResult& result = refinement.Result;
  // Set ahead of the fit, so that a throw from the naming or the fit itself leaves the start as
  // the parameters.
  result.Parameters.assign(start.begin(), start.end());
  try {
    refinement.Names = model->ParameterNames();
    result = RefineLeastSquares(residuals, start, options);
    // A fit that ends as Failed without throwing gets no statistics, but still keeps its names and
    // model.
    if (result.Status != RefineStatus::Failed) {
      refinement.Statistics = ComputeStatistics(residuals, refinement.Names, result.Parameters,
                                                result.AtParameters, absoluteSigma);
      result.AtParameters = {};  // the statistics hold what is kept of it
    }
    // Moved only after the last use of model; a throw above skips this and leaves Model unset.
    refinement.Model = std::move(model);
  } catch (const std::exception& e) {
    // Where the statistics threw, the fitted parameters stay in place under the Failed status.
    result.Status = RefineStatus::Failed;
    result.Reason = e.what();
  }
  return refinement;
}

Refinement FailedRefinement(std::span<const double> start, std::string reason) {
  return Unrefined(RefineStatus::Failed, start, std::move(reason));
}

Refinement SkipRefinement(std::span<const double> start, std::string reason) {
  return Unrefined(RefineStatus::Skipped, start, std::move(reason));
}

}  // namespace orvelle::refine
