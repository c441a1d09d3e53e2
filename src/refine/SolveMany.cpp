#include "refine/SolveMany.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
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

// What a fit keeps from one fit to the next on its thread.
struct Workspace {
  TQuantiles Quantiles;
  QuickFitSpace QuickFit;

  // The residual model of model over data: the last fit's where it is of the same model and
  // abscissas, with data's ordinates.
  ResidualModel& ResidualsFor(const std::shared_ptr<const PreciseModel>& model, Observations data) {
    if (Residuals && Model == model && Residuals->HasAbscissas(data.X)) {
      Residuals->SetOrdinates(data.Y, data.Sigma);
    } else {
      Residuals.emplace(*model, data);
      Model = model;
    }
    return *Residuals;
  }

  std::shared_ptr<const PreciseModel> Model;
  std::optional<ResidualModel> Residuals;  // of Model
};

// The workspaces of a batch: a fit takes one while it runs, so that each thread reuses one
// without the batch knowing its threads.
class WorkspacePool {
 public:
  std::unique_ptr<Workspace> Take() {
    const std::lock_guard lock(mutex_);
    if (free_.empty()) return std::make_unique<Workspace>();
    std::unique_ptr<Workspace> taken = std::move(free_.back());
    free_.pop_back();
    return taken;
  }

  void Give(std::unique_ptr<Workspace> workspace) {
    const std::lock_guard lock(mutex_);
    free_.push_back(std::move(workspace));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Workspace>> free_;
};

// The quick local fit from start and its statistics, as Refine makes them to rounding; nothing
// where it gives up.
std::optional<Refinement> QuickRefinement(const std::shared_ptr<const PreciseModel>& model,
                                          ResidualModel& residuals, std::span<const double> start,
                                          int maxIterations, bool lastDigits, bool absoluteSigma,
                                          Workspace& workspace) {
  std::optional<RefineResult> quick =
      QuickLeastSquares(residuals, start, maxIterations, lastDigits, workspace.QuickFit);
  if (!quick) return std::nullopt;
  Refinement refinement;
  refinement.Names = model->ParameterNames();
  refinement.Result = std::move(*quick);
  refinement.Statistics =
      BatchStatistics(residuals, refinement.Names, refinement.Result.Parameters,
                      refinement.Result.AtParameters, absoluteSigma, workspace.Quantiles);
  refinement.Result.AtParameters = {};
  refinement.Model = model;
  return refinement;
}

// Solve's own steps for one problem on its model compiled already, with the options of each fit
// (EachFitsOptions), and the quick local fit where the batch asks for it.
FitSummary FitOne(const Compiled& compiled, const FitProblem& problem, const FitOptions& options,
                  const ManyFitOptions& many, Workspace& workspace) {
  const ManyFitOptions::Quick quick = many.QuickFromGivenStarts;
  SolveSteps steps;
  steps.ReportLines = many.ReportLines;
  steps.Curve = many.Curve;
  steps.Residuals = [&workspace](const std::shared_ptr<const PreciseModel>& model,
                                 Observations data) -> ResidualModel& {
    return workspace.ResidualsFor(model, data);
  };
  if (quick != ManyFitOptions::Quick::Off) {
    steps.QuickFit = [&](const std::shared_ptr<const PreciseModel>& model, ResidualModel& residuals,
                         std::span<const double> start) {
      return QuickRefinement(model, residuals, start, options.MaxIterations,
                             quick == ManyFitOptions::Quick::ToLastDigits, options.AbsoluteSigma,
                             workspace);
    };
  }
  if (const std::string* refusal = std::get_if<std::string>(&compiled)) {
    return SolveCompiled(nullptr, *refusal, problem, options, steps);
  }
  return SolveCompiled(std::get<std::shared_ptr<const PreciseModel>>(compiled), {}, problem,
                       options, steps);
}

// The batch's options as each fit takes them: its global search on `threads` threads, without
// progress or stop (the batch looks at its stop between fits).
FitOptions EachFitsOptions(const FitOptions& options, int threads) {
  FitOptions each = options;
  each.Threads = threads;
  each.Progress = nullptr;
  each.StopRequested = nullptr;
  return each;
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
  const FitOptions each = EachFitsOptions(options, searchThreads);
  std::vector<FitSummary> summaries(problems.size());
  std::atomic<bool> stopped{false};
  WorkspacePool workspaces;
  const auto task = [&](int index) {
    const FitProblem& problem = problems[index];
    FitSummary& summary = summaries[index];
    if (!stopped.load() && options.StopRequested && options.StopRequested()) stopped = true;
    if (stopped.load()) {
      summary.Refined = SkipRefinement(Starts(problem), kBatchStopped);
    } else {
      std::unique_ptr<Workspace> workspace = workspaces.Take();
      summary = FitOne(models.find(problem.Formula)->second, problem, each, many, *workspace);
      workspaces.Give(std::move(workspace));
    }
    if (many.Finished) many.Finished(index, summary);
  };
  const RunTasks run = many.Run ? many.Run : ThreadsRunner(threads);
  run(count, task);
  return summaries;
}

}  // namespace orvelle::refine
