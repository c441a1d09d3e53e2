#include "refine/SolveMany.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "refine/exec/Executor.h"
#include "refine/local/LeastSquares.h"
#include "refine/local/QuickFit.h"
#include "refine/local/Refinement.h"
#include "refine/local/SolveSteps.h"
#include "refine/model/PreciseModel.h"
#include "refine/model/ResidualModel.h"
#include "refine/stats/FitStatistics.h"

namespace orvelle::refine {
namespace {

// A formula compiled, or the message that refused it.
using Compiled = std::variant<std::shared_ptr<const PreciseModel>, std::string>;

std::vector<double> Starts(const FitProblem& problem) {
  std::vector<double> start;
  for (const ParameterSpec& parameter : problem.Parameters) start.push_back(parameter.Start);
  return start;
}

// The quick local fit from start and its statistics, as Refine makes them; nothing where it
// gives up.
std::optional<Refinement> QuickRefinement(const std::shared_ptr<const PreciseModel>& model,
                                          ResidualModel& residuals, std::span<const double> start,
                                          int maxIterations, bool lastDigits, bool absoluteSigma) {
  std::optional<RefineResult> quick =
      QuickLeastSquares(residuals, start, maxIterations, lastDigits);
  if (!quick) return std::nullopt;
  Refinement refinement;
  refinement.Names = model->ParameterNames();
  refinement.Result = std::move(*quick);
  refinement.Statistics =
      ComputeStatistics(residuals, refinement.Names, refinement.Result.Parameters,
                        refinement.Result.AtParameters, absoluteSigma);
  refinement.Result.AtParameters = {};
  refinement.Model = model;
  return refinement;
}

// Solve's own steps for one problem on its model compiled already, with the global search on
// `threads` threads and without progress or stop (the batch looks at its stop between fits), and
// the quick local fit where the batch asks for it.
FitSummary FitOne(const Compiled& compiled, const FitProblem& problem, const FitOptions& options,
                  int threads, ManyFitOptions::Quick quick, bool reportLines) {
  FitOptions own = options;
  own.Threads = threads;
  own.Progress = nullptr;
  own.StopRequested = nullptr;
  SolveSteps steps;
  steps.ReportLines = reportLines;
  if (quick != ManyFitOptions::Quick::Off) {
    steps.QuickFit = [&](const std::shared_ptr<const PreciseModel>& model,
                         ResidualModel& residuals, std::span<const double> start) {
      return QuickRefinement(model, residuals, start, options.MaxIterations,
                             quick == ManyFitOptions::Quick::ToLastDigits, options.AbsoluteSigma);
    };
  }
  if (const std::string* refusal = std::get_if<std::string>(&compiled)) {
    return SolveCompiled(nullptr, *refusal, problem, own, steps);
  }
  return SolveCompiled(std::get<std::shared_ptr<const PreciseModel>>(compiled), {}, problem, own,
                       steps);
}

// Every formula text of problems compiled once.
std::map<std::string, Compiled, std::less<>> CompileAll(std::span<const FitProblem> problems) {
  std::map<std::string, Compiled, std::less<>> models;
  for (const FitProblem& problem : problems) {
    if (models.contains(problem.Formula)) continue;
    try {
      models.emplace(problem.Formula, std::make_shared<const PreciseModel>(problem.Formula));
    } catch (const std::exception& e) {  // the formula's own refusal or fault
      models.emplace(problem.Formula, std::string(e.what()));
    }
  }
  return models;
}

int ThreadCount(int threads) { return threads > 0 ? threads : Executor::Shared().Threads(); }

}  // namespace

RunTasks ThreadsRunner(int threads) {
  return [threads](int count, const std::function<void(int)>& task) {
    std::atomic<bool> stop{false};
    Executor::Shared().ParallelFor(
        count, ThreadCount(threads), [&task](int index, int) { task(index); },
        [](int) { return false; }, stop);
  };
}

std::vector<FitSummary> SolveMany(std::span<const FitProblem> problems, const FitOptions& options,
                                  const ManyFitOptions& many) {
  const auto models = CompileAll(problems);
  const int count = static_cast<int>(problems.size());
  const int threads = ThreadCount(options.Threads);
  // Threads the batch leaves idle go to the global searches.
  const int searchThreads = count > 0 && count < threads ? threads / count : 1;
  std::vector<FitSummary> summaries(problems.size());
  std::atomic<bool> stopped{false};
  const auto task = [&](int index) {
    const FitProblem& problem = problems[index];
    FitSummary& summary = summaries[index];
    if (!stopped.load() && options.StopRequested && options.StopRequested()) stopped = true;
    if (stopped.load()) {
      summary.Refined = SkipRefinement(Starts(problem), kBatchStopped);
    } else {
      summary = FitOne(models.find(problem.Formula)->second, problem, options, searchThreads,
                       many.QuickFromGivenStarts, many.ReportLines);
    }
    if (many.Finished) many.Finished(index);
  };
  const RunTasks run = many.Run ? many.Run : ThreadsRunner(threads);
  run(count, task);
  return summaries;
}

}  // namespace orvelle::refine
