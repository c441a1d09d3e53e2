/*
 * Looks for a global least-squares minimum by sampling the nonlinear parameters and then fitting
 * locally from the best samples. PlanGlobalSearch splits the parameters into linear and nonlinear
 * ones and plans their sample ranges; GlobalSearch runs the two phases on worker threads. Each
 * worker has its own model and solvers, and results are stored by task index and merged on the
 * calling thread. The result starts as the given start and is replaced only by a strictly lower
 * RSS.
 */
#include "refine/GlobalSearch.h"

#include <gsl/gsl_errno.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>

#include "refine/ProjectedFit.h"
#include "refine/SeparableParameters.h"
#include "refine/SobolSequence.h"
#include "refine/VariableProjection.h"
#include "refine/WorkerPool.h"

namespace orvelle::refine {
namespace {

// Stands for the RSS of a point where the model faults, so that it loses every comparison.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Local fits run in batches of this size whatever the number of threads, so that which samples
// are skipped depends on the earlier batches alone.
constexpr int kFitBatch = 4;
// Two samples closer than this in every sample coordinate lie in one basin.
constexpr double kBasinRadius = 0.05;
// Steps of the projected fit that carries a sample into its valley before the full fit.
constexpr int kProjectedIterations = 200;

// Three nonlinear parameters give 512 * 4 = 2048 samples; the cap of 8192 is reached at 15.
int DefaultSamples(int nonlinear) { return std::min(8192, 512 * (nonlinear + 1)); }
int DefaultLocalFits(int nonlinear) { return 8 + 2 * nonlinear; }

// Restores GSL's error handler on leaving: GSL would abort on a singular matrix otherwise.
class GslHandlerOff {
 public:
  // GSL keeps one handler for the whole process, so the previous one is saved and put back.
  GslHandlerOff() : previous_(gsl_set_error_handler_off()) {}
  ~GslHandlerOff() { gsl_set_error_handler(previous_); }
  GslHandlerOff(const GslHandlerOff&) = delete;
  GslHandlerOff& operator=(const GslHandlerOff&) = delete;

 private:
  gsl_error_handler_t* previous_;
};

// A failed exchange reloads current, so the loop tests again and ends once another thread has
// stored a value as low.
void LowerTo(std::atomic<double>& best, double value) {
  double current = best.load();
  while (value < current && !best.compare_exchange_weak(current, value)) {
  }
}

// NaN becomes infinity as well; left as NaN it would break the ordering that the sort needs.
double Finite(double rss) { return std::isfinite(rss) ? rss : kInfinity; }

// The sample coordinates of the nonlinear parameters of p.
std::vector<double> CoordinatesOf(const GlobalProblem& problem, const std::vector<int>& nonlinear,
                                  std::span<const double> p) {
  std::vector<double> u;
  for (int k : nonlinear) u.push_back(problem.Ranges[k].CoordinateOf(p[k]));
  return u;
}

// With (0.50, 0.50) known, (0.54, 0.53) is near and (0.56, 0.50) is not. An empty u is near any
// known entry, so the caller must test the dimension first.
bool NearAny(const std::vector<std::vector<double>>& known, std::span<const double> u) {
  return std::any_of(known.begin(), known.end(), [u](const std::vector<double>& v) {
    for (std::size_t j = 0; j < u.size(); ++j) {
      if (std::fabs(u[j] - v[j]) >= kBasinRadius) return false;
    }
    return true;
  });
}

// Confirms the separable parameters at the start or, where the model faults there, at the first
// of a few sample points where it does not; false when it faults at all of them.
bool ConfirmedSeparable(LeastSquaresModel& model, const GlobalProblem& problem,
                        std::span<const double> start) {
  constexpr int kTries = 16;
  const int dimension = static_cast<int>(problem.Nonlinear.size());
  const std::vector<double> points =
      dimension == 0 ? std::vector<double>{} : SobolPoints(dimension, kTries);
  std::vector<double> p(start.begin(), start.end());
  // Try 0 is the start itself and try t uses Sobol point t - 1. Linear parameters keep their start
  // values, and without nonlinear ones the start is the only try.
  for (int t = 0; t <= kTries; ++t) {
    if (t > 0) {
      if (dimension == 0) break;
      for (int j = 0; j < dimension; ++j) {
        const int k = problem.Nonlinear[j];
        p[k] = problem.Ranges[k].ValueAt(points[std::size_t(t - 1) * dimension + j]);
      }
    }
    // The first point with a finite RSS decides; later points are not asked for a second opinion.
    if (std::isfinite(ModelRss(model, p))) return ConfirmSeparable(model, p, problem.Linear);
  }
  return false;
}

}  // namespace

GlobalProblem PlanGlobalSearch(const FormulaGraph& graph, std::span<const double> x) {
  const SeparableParameters separable = FindSeparableParameters(graph);
  return {graph.ParameterNames(), separable.Linear, separable.Nonlinear,
          PlanSampleRanges(graph, MeasureData(x))};
}

GlobalResult GlobalSearch(const GlobalProblem& problem, std::span<const double> start,
                          const ModelFactory& makeModel, const LocalFit& localFit,
                          const GlobalOptions& options) {
  // Declared first so that it is destroyed last, after the models and solvers.
  const GslHandlerOff handlerOff;
  const int threads = options.Threads > 0 ? options.Threads : HardwareThreads();
  std::vector<std::unique_ptr<LeastSquaresModel>> models;
  // One model per worker, picked by worker index, so tasks running at once do not share one. The
  // calling thread uses the first only between parallel runs.
  for (int w = 0; w < threads; ++w) models.push_back(makeModel());
  LeastSquaresModel& firstModel = *models.front();
  std::atomic<bool> stop{false};
  const auto stopRequested = [&] { return options.StopRequested && options.StopRequested(); };

  std::vector<int> linear = problem.Linear;
  std::vector<int> nonlinear = problem.Nonlinear;
  // If the split is not confirmed, every parameter is sampled as nonlinear, which also raises the
  // default numbers of samples and fits.
  if (options.ConfirmLinear && !linear.empty() && !ConfirmedSeparable(firstModel, problem, start)) {
    linear.clear();
    nonlinear.resize(firstModel.ParameterCount());
    std::iota(nonlinear.begin(), nonlinear.end(), 0);
  }
  const int dimension = static_cast<int>(nonlinear.size());

  GlobalResult result;
  result.Parameters.assign(start.begin(), start.end());
  result.Rss = Finite(ModelRss(firstModel, start));
  GlobalSummary& summary = result.Summary;
  summary.NonlinearParameters = dimension;
  for (int k : linear) summary.SeparableNames.push_back(problem.Names[k]);
  // Workers lower this for progress reports; result.Rss is changed only on the calling thread.
  std::atomic<double> bestRss{result.Rss};

  // Sampling: each sample's linear parameters solved, its RSS stored by its index.
  const int samples =
      dimension == 0 ? 1 : (options.Samples > 0 ? options.Samples : DefaultSamples(dimension));
  const std::vector<double> points =
      dimension == 0 ? std::vector<double>{} : SobolPoints(dimension, samples);
  std::vector<std::unique_ptr<VariableProjection>> solvers;
  for (auto& model : models)
    solvers.push_back(std::make_unique<VariableProjection>(*model, linear));
  std::vector<std::vector<double>> sampleParameters(samples);
  std::vector<double> sampleRss(samples, kInfinity);
  // char and not bool, because vector<bool> packs elements into shared bytes and neighbouring
  // writes from two threads would race.
  std::vector<char> sampled(samples, 0);
  const auto sampleTask = [&](int i, int worker) {
    std::vector<double> p(start.begin(), start.end());
    for (int j = 0; j < dimension; ++j) {
      p[nonlinear[j]] =
          problem.Ranges[nonlinear[j]].ValueAt(points[std::size_t(i) * dimension + j]);
    }
    const double rss = Finite(solvers[worker]->Solve(p));
    // Stored after Solve, so that the sample keeps its solved linear parameters.
    sampleParameters[i] = std::move(p);
    sampleRss[i] = rss;
    sampled[i] = 1;
    LowerTo(bestRss, rss);
  };
  const auto pollPhase = [&](GlobalPhase phase, int offset, int total) {
    // phase, offset and total are copied because they are parameters of pollPhase and are gone
    // when the returned function runs.
    return [&, phase, offset, total](int done) {
      if (options.Progress) options.Progress({phase, offset + done, total, bestRss.load()});
      return stopRequested();
    };
  };
  summary.Stopped = !RunParallel(samples, threads, sampleTask,
                                 pollPhase(GlobalPhase::Sampling, 0, samples), stop);
  // Counted from the flags, as a stop leaves some samples undone.
  summary.Samples = static_cast<int>(std::count(sampled.begin(), sampled.end(), 1));

  // Local fits from the start and the best samples, in batches, skipping known basins.
  std::vector<int> order;
  for (int i = 0; i < samples; ++i) {
    if (sampled[i] && std::isfinite(sampleRss[i])) order.push_back(i);
  }
  // Stable, so samples of equal RSS stay in index order and the choice of starts can be repeated.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return sampleRss[a] < sampleRss[b]; });
  const int maxFits = options.MaxLocalFits > 0 ? options.MaxLocalFits : DefaultLocalFits(dimension);
  std::vector<std::unique_ptr<ProjectedFit>> projectedFits;
  for (auto& model : models) {
    projectedFits.push_back(std::make_unique<ProjectedFit>(*model, linear, nonlinear));
  }
  std::vector<std::vector<double>> known;  // coordinates of fitted starts and found minima
  std::size_t cursor = 0;
  while (!summary.Stopped && summary.LocalFits < maxFits) {
    std::vector<std::vector<double>> starts;
    // The first batch holds the user's start in slot 0, whatever its RSS.
    if (summary.LocalFits == 0) {
      starts.emplace_back(start.begin(), start.end());
      known.push_back(CoordinatesOf(problem, nonlinear, start));
    }
    // A limit of 14 fits gives batches of 4, 4, 4 and 2 while samples last.
    while (int(starts.size()) < kFitBatch && summary.LocalFits + int(starts.size()) < maxFits &&
           cursor < order.size()) {
      const int i = order[cursor++];
      const std::span<const double> u(points.data() + std::size_t(i) * dimension, dimension);
      // The cursor has already moved on, so a skipped sample is not looked at again and uses up no
      // fit.
      if (dimension > 0 && NearAny(known, u)) continue;
      // Entered before the fit runs, so that two samples of one basin do not share a batch.
      known.emplace_back(u.begin(), u.end());
      starts.push_back(sampleParameters[i]);
    }
    if (starts.empty()) break;
    std::vector<LocalFitResult> fits(starts.size());
    std::vector<char> finished(starts.size(), 0);
    const bool fromStart = summary.LocalFits == 0;
    const auto fitTask = [&](int i, int worker) {
      // The start goes to the local fit as it is; a sample is first carried into its valley.
      if (fromStart && i == 0) {
        fits[i] = localFit(*models[worker], starts[i], stop);
      } else {
        const LocalFitResult projected =
            projectedFits[worker]->Fit(starts[i], stop, kProjectedIterations);
        fits[i] = localFit(*models[worker], projected.Parameters, stop);
        // The full fit may end worse than the projected one or fault; the projected result is then
        // kept.
        if (!(Finite(fits[i].Rss) <= projected.Rss)) fits[i] = projected;
      }
      fits[i].Rss = Finite(fits[i].Rss);
      finished[i] = 1;
      LowerTo(bestRss, fits[i].Rss);
    };
    summary.Stopped =
        !RunParallel(static_cast<int>(starts.size()), threads, fitTask,
                     pollPhase(GlobalPhase::LocalFits, summary.LocalFits, maxFits), stop);
    // Merging in index order makes the numbering, and the winner among equal fits, independent of
    // which thread finished first.
    for (std::size_t i = 0; i < fits.size(); ++i) {
      if (!finished[i]) continue;
      ++summary.LocalFits;
      if (fits[i].Rss < result.Rss) {
        result.Rss = fits[i].Rss;
        result.Parameters = fits[i].Parameters;
        summary.Best = summary.LocalFits;
      }
      // Later batches then avoid the minima found as well as the starts used.
      if (std::isfinite(fits[i].Rss))
        known.push_back(CoordinatesOf(problem, nonlinear, fits[i].Parameters));
    }
  }
  // After a stop in the sampling, the best sample still counts.
  if (!order.empty() && sampleRss[order.front()] < result.Rss) {
    const std::vector<double>& p = sampleParameters[order.front()];
    // The RSS is computed again by the plain model, so the reported value belongs to exactly these
    // parameters.
    const double rss = Finite(ModelRss(firstModel, p));
    if (rss < result.Rss) {
      result.Rss = rss;
      result.Parameters = p;
      summary.Best = 0;
      // One-based, since 0 means no sample: index 0 is reported as sample 1.
      summary.BestSample = order.front() + 1;
    }
  }
  return result;
}

std::string GlobalSummaryLine(const GlobalSummary& summary) {
  const auto counted = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string line =
      "Starting values by global search: " + counted(summary.Samples, "sample", "samples") +
      " over " +
      counted(summary.NonlinearParameters, "nonlinear parameter", "nonlinear parameters") + ", " +
      counted(summary.LocalFits, "local fit", "local fits") + ", ";
  // The fit is tested first; both numbers at 0 mean that nothing beat the start.
  if (summary.Best > 0) {
    line += "best from local fit " + std::to_string(summary.Best);
  } else if (summary.BestSample > 0) {
    line += "best from sample " + std::to_string(summary.BestSample);
  } else {
    line += "the start kept";
  }
  if (summary.Stopped) line += " (stopped)";
  return line;
}

}  // namespace orvelle::refine
