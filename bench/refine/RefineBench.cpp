// The refinement of fits the size of a run's: from starting values a little off the minimum,
// as a search leaves them, to convergence and the statistics.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "refine/local/Refinement.h"
#include "support/Wobble.h"

namespace orvelle::refine {
namespace {

struct Case {
  std::string Formula;
  std::vector<double> X, Y, Start;
};

using orvelle::testing::Wobble;

// 299 points on a parabola; 3 parameters.
Case Parabola() {
  Case c{"a*sqr(x)+b*x+c", {}, {}, {0.5005, -2.002, 2.997}};
  for (int i = 0; i < 299; ++i) {
    const double x = -5.0 + 10.0 * i / 298;
    c.X.push_back(x);
    c.Y.push_back(0.5 * x * x - 2 * x + 3 + 0.4 * Wobble(i));
  }
  return c;
}

// 168 points of a damped cycle with a trend; 5 parameters, nonlinear in three.
Case DampedCycle() {
  Case c{"a*exp(0-b*x)*sin(w*x+f)+d*x", {}, {}, {2.01, 0.0299, 0.501, 0.99, 0.0101}};
  for (int i = 0; i < 168; ++i) {
    const double x = 0.25 * i;
    c.X.push_back(x);
    c.Y.push_back(2 * std::exp(-0.03 * x) * std::sin(0.5 * x + 1) + 0.01 * x + 0.05 * Wobble(i));
  }
  return c;
}

void BM_Refine(benchmark::State& bench, const Case& c) {
  int evaluations = 0, iterations = 0;
  for (auto _ : bench) {
    const Refinement r = Refine(c.Formula, {c.X, c.Y}, c.Start, {});
    if (r.Result.Status != RefineStatus::Converged) bench.SkipWithError("not converged");
    evaluations = r.Result.Evaluations;
    iterations = r.Result.Iterations;
    benchmark::DoNotOptimize(r);
  }
  bench.counters["evaluations"] = evaluations;
  bench.counters["iterations"] = iterations;
}

BENCHMARK_CAPTURE(BM_Refine, Parabola, Parabola())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Refine, DampedCycle, DampedCycle())->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvelle::refine

BENCHMARK_MAIN();
