// The global search for starting values on the refinement's evaluator and local fit, from every
// parameter at 1: time per run and local fits per second, on the 9-parameter peaks problem (299
// points) and on the NIST problems of the refine tests, by thread count.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ModelConveniences.h"
#include "ReferenceProblems.h"

namespace orvelle::refine {
namespace {

void RunGlobal(benchmark::State& state, const testing::ReferenceProblem& problem, int threads) {
  const std::vector<double> start(PreciseModel(problem.Formula).ParameterCount(), 1.0);
  GlobalOptions options;
  options.Threads = threads;
  double fits = 0;
  double digits = 0;
  for (auto _ : state) {
    const GlobalResult found =
        testing::GlobalStart(problem.Formula, {problem.X, problem.Y}, start, options);
    fits += found.Summary.LocalFits;
    if (!problem.Certified.empty()) digits = testing::CorrectDigits(problem, found.Parameters);
    benchmark::DoNotOptimize(found.Rss);
  }
  state.counters["local_fits_per_s"] = benchmark::Counter(fits, benchmark::Counter::kIsRate);
  if (!problem.Certified.empty()) state.counters["digits"] = digits;
}

void BM_GlobalPeaks9(benchmark::State& state) {
  RunGlobal(state, testing::GaussPeaksOnDecay(299, true), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GlobalPeaks9)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GlobalNist(benchmark::State& state) {
  const std::vector<testing::ReferenceProblem> problems = testing::NistProblems();
  const testing::ReferenceProblem& problem = problems[state.range(0)];
  state.SetLabel(problem.Name);
  RunGlobal(state, problem, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_GlobalNist)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 14, 1), {1, 2, 15}})  // the 15 problems
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace orvelle::refine

BENCHMARK_MAIN();
