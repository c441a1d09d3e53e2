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

#include "refine/global/GlobalStart.h"
#include "refine/global/WorkerPool.h"
#include "refine/local/LeastSquares.h"
#include "refine/local/QuickFit.h"
#include "refine/local/Refinement.h"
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

RefineOptions LocalOptions(const FitOptions& options) {
  RefineOptions local;
  local.MaxIterations = options.MaxIterations;
  local.ParameterTolerance = options.ParameterTolerance;
  local.GradientTolerance = options.GradientTolerance;
  return local;
}

void AddReportLines(FitSummary& summary) {
  if (summary.Global) summary.ReportLines.push_back(GlobalSummaryLine(*summary.Global));
  for (std::string& line : RefinementReportLines(summary.Refined)) {
    summary.ReportLines.push_back(std::move(line));
  }
}

// The quick local fit from start and its statistics, as Refine makes them; nothing where it
// gives up.
std::optional<Refinement> QuickRefinement(const std::shared_ptr<const PreciseModel>& model,
                                          ResidualModel& residuals, std::span<const double> start,
                                          int maxIterations, bool lastDigits) {
  std::optional<RefineResult> quick =
      QuickLeastSquares(residuals, start, maxIterations, lastDigits);
  if (!quick) return std::nullopt;
  Refinement refinement;
  refinement.Names = model->ParameterNames();
  refinement.Result = std::move(*quick);
  refinement.Statistics = ComputeStatistics(
      residuals, refinement.Names, refinement.Result.Parameters, refinement.Result.AtParameters);
  refinement.Result.AtParameters = {};
  refinement.Model = model;
  return refinement;
}

// Solve's steps for one problem on a model compiled already: the same calls in the same order,
// so that the same problem gives the same bits (but for a quick fit); the global search with
// `threads` threads and without progress or stop (a fit that has started ends as usual).
FitSummary FitOne(const Compiled& compiled, const FitProblem& problem, const FitOptions& options,
                  int threads, ManyFitOptions::Quick quick) {
  FitSummary summary;
  std::vector<double> start = Starts(problem);
  if (const std::string* refusal = std::get_if<std::string>(&compiled)) {
    summary.Refined = FailedRefinement(start, *refusal);
    return summary;
  }
  const std::shared_ptr<const PreciseModel>& model =
      std::get<std::shared_ptr<const PreciseModel>>(compiled);
  try {
    const data::Dataset used = problem.Data.UsedPoints();
    summary.X = used.X;
    summary.Y = used.Y;
    ResidualModel residuals(*model, {summary.X, summary.Y});
    RefineOptions local = LocalOptions(options);
    if (options.SearchGlobally && static_cast<int>(start.size()) == model->ParameterCount()) {
      GlobalOptions global;
      global.Samples = options.Samples;
      global.MaxLocalFits = options.MaxLocalFits;
      global.Threads = threads;
      try {
        const GlobalResult found = GlobalStart(residuals, problem.Formula, start, global, local);
        start = found.Parameters;
        summary.Global = found.Summary;
      } catch (const std::exception&) {  // no worker thread to be had: from the given values
      }
    }
    if (summary.Global && (summary.Global->Best > 0 || summary.Global->BestSample > 0)) {
      local.RssTolerance = kRoundingRss;
      local.StartIsFit = true;
    }
    std::optional<Refinement> quickly;
    if (quick != ManyFitOptions::Quick::Off && !options.SearchGlobally) {
      quickly = QuickRefinement(model, residuals, start, options.MaxIterations,
                                quick == ManyFitOptions::Quick::ToLastDigits);
    }
    summary.Refined = quickly ? std::move(*quickly) : Refine(model, residuals, start, local);
    if (static_cast<int>(summary.Refined.Result.Parameters.size()) != residuals.ParameterCount()) {
      summary.X.clear();
      summary.Y.clear();
      return summary;
    }
    const std::size_t n = summary.X.size();
    summary.Fitted.assign(n, 0);
    residuals.Values(summary.Refined.Result.Parameters, summary.Fitted);  // NaN where it faults
    summary.Residuals.resize(n);
    for (std::size_t i = 0; i < n; ++i) summary.Residuals[i] = summary.Y[i] - summary.Fitted[i];
  } catch (const std::exception& e) {  // memory
    summary = FitSummary{};
    summary.Refined = FailedRefinement(start, e.what());
  }
  return summary;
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

int ThreadCount(int threads) { return threads > 0 ? threads : HardwareThreads(); }

}  // namespace

RunTasks ThreadsRunner(int threads) {
  return [threads](int count, const std::function<void(int)>& task) {
    std::atomic<bool> stop{false};
    RunParallel(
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
                       many.QuickFromGivenStarts);
    }
    if (many.ReportLines) AddReportLines(summary);
    if (many.Finished) many.Finished(index);
  };
  const RunTasks run = many.Run ? many.Run : ThreadsRunner(threads);
  run(count, task);
  return summaries;
}

}  // namespace orvelle::refine
