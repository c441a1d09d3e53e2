#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "refine/Solve.h"
#include "refine/model/PreciseModel.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {

// What a caller of Solve's steps may change in them: the batch of many fits, which compiles each
// formula once and may take a quicker local fit.
struct SolveSteps {
  // Build the report's lines (the batch leaves them to its caller, to save their formatting).
  bool ReportLines = true;
  // Keep the curve: the summary's X, Y, Sigma, Fitted and Residuals. Off, they are left empty,
  // and the values at the end take no pass over the data.
  bool Curve = true;
  // Tried first for the local fit where no global search ran, no parameter is held or bounded
  // and there are no other starts; nothing from it means the usual refinement.
  std::function<std::optional<Refinement>(const std::shared_ptr<const PreciseModel>& model,
                                          ResidualModel& residuals, std::span<const double> start)>
      QuickFit;
  // Gives the residual model of model over the used points, in place of a new one: the batch
  // keeps one per thread and, where the abscissas are the last fit's, changes only the
  // ordinates. It must be what a new ResidualModel(*model, data) would be.
  std::function<ResidualModel&(const std::shared_ptr<const PreciseModel>& model, Observations data)>
      Residuals;
};

// Solve with the formula compiled already: model, or null with compileRefusal, the formula's own
// refusal. Solve is this with the formula compiled on the spot and SolveSteps' defaults.
FitSummary SolveCompiled(std::shared_ptr<const PreciseModel> model,
                         const std::string& compileRefusal, const FitProblem& problem,
                         const FitOptions& options, const SolveSteps& steps);

}  // namespace orvelle::refine
