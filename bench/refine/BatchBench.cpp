// Many small fits of one formula from good starting values, as a batch of pixels or spectra
// gives them: fits per second of SolveMany on one thread and on all, and the passes over the data
// per fit. The data follow the public Gpufit benchmark's recipe: true parameters and starts
// within 10% of a base, Gaussian noise at a signal-to-noise ratio of 10.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "refine/SolveMany.h"

namespace orvelle::refine {
namespace {

constexpr int kFits = 2000;

struct Model {
  const char* Formula;
  std::vector<const char*> Names;
  std::vector<double> Base;
  double (*Value)(double x, const std::vector<double>& p);
  double Sigma;
};

double Gaussian(double x, const std::vector<double>& p) {
  return p[0] * std::exp(-(x - p[1]) * (x - p[1]) / (2 * p[2] * p[2])) + p[3];
}

double Decay(double x, const std::vector<double>& p) { return p[0] * std::exp(-p[1] * x) + p[2]; }

Model GaussianModel(int points) {
  const double width = 0.17 * points;
  // The noise: the mean signal over the full width at a tenth of the peak, over 10.
  const double sigma = 500 * std::sqrt(2 * M_PI) * width / (4.292 * width) / 10;
  return {"a*exp(-sqr(x-b)/(2*sqr(c)))+d",
          {"a", "b", "c", "d"},
          {500, (points - 1) / 2.0, width, 10},
          Gaussian,
          sigma};
}

Model DecayModel(int points) {
  return {"a*exp(-b*x)+c", {"a", "b", "c"}, {100, 4.0 / points, 10}, Decay, 2};
}

std::vector<FitProblem> Problems(const Model& model, int points) {
  std::mt19937_64 random(0);
  std::uniform_real_distribution<double> spread(0.9, 1.1);
  std::normal_distribution<double> noise(0, model.Sigma);
  std::vector<FitProblem> problems(kFits);
  for (FitProblem& problem : problems) {
    problem.Formula = model.Formula;
    std::vector<double> truth;
    for (const double base : model.Base) truth.push_back(base * spread(random));
    for (std::size_t k = 0; k < truth.size(); ++k) {
      problem.Parameters.push_back({model.Names[k], truth[k] * spread(random)});
    }
    for (int i = 0; i < points; ++i)
      problem.Data.Add(i, model.Value(i, truth) + noise(random), true);
  }
  return problems;
}

// range(0): the points; range(1): the threads, 0 for all; range(2): the quick local fit (0 off, 1
// to the last digits, 2 to the rounding of the RSS); the model by name.
void BM_SolveMany(benchmark::State& bench, Model (*make)(int)) {
  const int points = static_cast<int>(bench.range(0));
  const std::vector<FitProblem> problems = Problems(make(points), points);
  FitOptions options;
  options.SearchGlobally = false;
  options.ParameterTolerance = kStepToleranceAfterSearch;
  options.Threads = static_cast<int>(bench.range(1));
  ManyFitOptions many;
  many.QuickFromGivenStarts = static_cast<ManyFitOptions::Quick>(bench.range(2));
  many.Curve = false;  // as fit_many and the batch command
  double evaluations = 0, converged = 0;
  for (auto _ : bench) {
    const std::vector<FitSummary> summaries = SolveMany(problems, options, many);
    evaluations = converged = 0;
    for (const FitSummary& s : summaries) {
      evaluations += s.Refined.Result.Evaluations;
      converged += s.Refined.Result.Status == RefineStatus::Converged;
    }
    benchmark::DoNotOptimize(summaries.data());
  }
  bench.counters["fits/s"] =
      benchmark::Counter(static_cast<double>(kFits), benchmark::Counter::kIsIterationInvariantRate);
  bench.counters["passes/fit"] = evaluations / kFits;
  bench.counters["converged"] = converged / kFits;
}

BENCHMARK_CAPTURE(BM_SolveMany, Gaussian, GaussianModel)
    ->ArgsProduct({{20, 100}, {1, 0}, {2, 1, 0}})
    ->ArgNames({"points", "threads", "quick"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SolveMany, Decay, DecayModel)
    ->ArgsProduct({{20}, {1, 0}, {2, 1, 0}})
    ->ArgNames({"points", "threads", "quick"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace orvelle::refine

BENCHMARK_MAIN();
