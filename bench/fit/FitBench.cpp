// Whole approximation runs (starting-value searches, the fit, the report and the diagram on a
// canvas that paints nothing), next to the bare evaluations of the same formula, so that the
// cost of the run itself shows as the difference.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "data/DataTable.h"
#include "diagram/DiagramImage.h"
#include "diagram/NullCanvas.h"
#include "fit/ApproximationRun.h"
#include "fit/DirectSearch.h"
#include "fit/Objective.h"
#include "fit/RunMessages.h"
#include "formula/FormulaEngine.h"
#include "formula/ParamNumbering.h"
#include "support/DataRows.h"
#include "support/Wobble.h"

namespace orvelle::fit {
namespace {

struct Problem {
  std::string formula;
  std::vector<std::pair<double, double>> points;
  std::vector<std::pair<std::string, double>> starts;  // empty: automatic starting values
};

using orvelle::testing::Wobble;

Problem Quadratic() {
  Problem p{"a*sqr(x)+b*x+c", {}, {}};
  for (int i = 0; i < 299; ++i) {
    const double x = -5.0 + 10.0 * i / 298;
    p.points.emplace_back(x, 0.5 * x * x - 2 * x + 3 + 0.4 * Wobble(i));
  }
  return p;
}

// A polynomial of degree 8 written with products, as the language has no "^" in a fit.
Problem Polynomial9() {
  Problem p{
      "a+b*x+c*x*x+d*x*x*x+e*x*x*x*x+f*x*x*x*x*x+g*x*x*x*x*x*x+h*x*x*x*x*x*x*x+"
      "k*x*x*x*x*x*x*x*x",
      {},
      {}};
  for (int i = 0; i < 168; ++i) {
    const double x = -1.0 + 2.0 * i / 167;
    p.points.emplace_back(x, std::cos(3 * x) + 0.3 * x + 0.02 * Wobble(i));
  }
  return p;
}

// Monthly cycles of 12, 44 and 27 months, from starting values near the answer.
Problem Cycles9() {
  const double b[] = {10.5107492, 3.0762128, 0.53280138, 44.311088, -1.6231428,
                      0.52554493, 26.887614, 0.21232288, 1.4966870};
  Problem p{
      "b1+b2*cos(0.523598775598299*x)+b3*sin(0.523598775598299*x)+"
      "b5*cos(6.28318530717959*x/b4)+b6*sin(6.28318530717959*x/b4)+"
      "b8*cos(6.28318530717959*x/b7)+b9*sin(6.28318530717959*x/b7)",
      {},
      {{"b1", 10.5},
       {"b2", 3},
       {"b3", 0.5},
       {"b5", -1.5},
       {"b4", 44},
       {"b6", 0.5},
       {"b8", 0.1},
       {"b7", 26},
       {"b9", 1.5}}};
  for (int i = 1; i <= 168; ++i) {
    const double w = 2 * M_PI * i;
    const double y = b[0] + b[1] * std::cos(w / 12) + b[2] * std::sin(w / 12) +
                     b[4] * std::cos(w / b[3]) + b[5] * std::sin(w / b[3]) +
                     b[7] * std::cos(w / b[6]) + b[8] * std::sin(w / b[6]) + 3 * Wobble(i);
    p.points.emplace_back(i, y);
  }
  return p;
}

// Says nothing; adds up the calls of Sum of every search phase as each one reports its end.
class CountingUi : public RunUi {
 public:
  explicit CountingUi(const FitState& state) : state_(state) {}
  void ShowMessage(const std::string&) override {}
  bool AskNoOrOk(const std::string&) override { return true; }
  void AppendMemoLine(const std::string&) override {}
  void SetStatusText(const std::string& text) override {
    if (text.rfind(kStatusFoundParameter, 0) == 0 || text == kReportAccomplished) {
      sumCalls += state_.SumCallCount;
    }
  }
  void PlaySound(const std::string&) override {}
  TimeOfDay CurrentTime() override { return {}; }
  std::string FormatTime(TimeOfDay) override { return {}; }
  double sumCalls = 0;

 private:
  const FitState& state_;
};

void FillTable(data::DataTable& table, const Problem& p) { testing::FillTable(table, p.points); }

// The whole run as the window makes it, drawing included; with `refine`, the least-squares
// refinement after the search and the curve's confidence band too.
void WholeRun(benchmark::State& bench, const Problem& p, bool refine = false) {
  data::DataTable table;
  FillTable(table, p);
  double sumCalls = 0;
  for (auto _ : bench) {
    formula::FormulaEngine engine;
    diagram::NullCanvas canvas(diagram::kDiagramImage1Width, diagram::kDiagramImage1Height);
    diagram::TDiagramImage image(canvas);
    image.SetProperties(diagram::DiagramImage1Properties());
    CalcSettings settings;
    settings.Refine = refine;
    FitState state;
    if (!p.starts.empty()) {
      settings.CustomParams = true;
      settings.StartValuesEntered = true;
      for (std::size_t k = 0; k < p.starts.size(); ++k) {
        state.CustomStartValues[k] = p.starts[k].second;
      }
    }
    CountingUi ui(state);
    RunParts parts{engine, table, image, settings, state, ui};
    const RunResult result = UpDateDiagram(p.formula, parts);
    if (result.Outcome != RunOutcome::Completed) bench.SkipWithError("run failed");
    sumCalls = ui.sumCalls;
    const refine::RefineResult* refined = result.Refined ? &result.Refined->Refined.Result : nullptr;
    if (refine && (!refined || !refined->Improved)) {
      bench.SkipWithError("refinement did not improve the fit");
    }
    if (refine && refined) {
      bench.counters["refine_iterations"] = refined->Iterations;
      bench.counters["refine_evaluations"] = refined->Evaluations;
    }
  }
  const double evaluations = sumCalls * static_cast<double>(p.points.size());
  bench.counters["sum_calls"] = sumCalls;
  bench.counters["evals_per_s"] =
      benchmark::Counter(evaluations, benchmark::Counter::kIsIterationInvariantRate);
}

// The same formula evaluated point after point, as Sum does, with nothing else around it.
void BareEvaluations(benchmark::State& bench, const Problem& p) {
  formula::FormulaEngine engine;
  engine.DiscoveryCompile(p.formula);
  engine.ParamTable.SetAllValues(1.0L);
  const int xSlot = formula::NumberParameters(engine.ParamTable).VariableSlot;
  std::vector<Real6> xs;
  for (const auto& point : p.points) xs.push_back(point.first);
  for (auto _ : bench) {
    long double s = 0;
    for (const Real6 x : xs) {
      engine.ParamTable.Slots[xSlot].value = x;
      s += engine.EvaluateFormula(p.formula);
    }
    benchmark::DoNotOptimize(s);
  }
  bench.counters["evals_per_s"] = benchmark::Counter(static_cast<double>(xs.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

// The search's own cost per call of its function, with a monitor watching as in a run: a
// 9-dimensional bowl that costs next to nothing to evaluate.
class QuietMonitor : public SearchMonitor {
 public:
  bool ShouldStop(long double) override { return false; }
};

void BM_SearchCostPerCall(benchmark::State& bench) {
  double calls = 0;
  for (auto _ : bench) {
    std::array<Real6, 9> x{}, h{};
    for (int i = 0; i < 9; ++i) {
      x[i] = 1.0L + i;
      h[i] = 10.0L;
    }
    QuietMonitor monitor;
    calls = 0;
    const SearchFunction f = [&calls](const Real6* p) {
      ++calls;
      long double s = 0;
      for (int i = 0; i < 9; ++i) s += (p[i] - 0.5L * i) * (p[i] - 0.5L * i) * (i + 1);
      return s;
    };
    SearchOptions options;
    options.Monitor = &monitor;
    DirectSearch(options, f, 9, x, h);
  }
  bench.counters["calls"] = calls;
  bench.counters["calls_per_s"] =
      benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate);
}

// One call of Sum over all points: the objective's cost per evaluation, against which both the
// bare evaluations and the whole run compare; at fixed parameters, or with one changing.
void OneSum(benchmark::State& bench, const Problem& p, bool changing) {
  data::DataTable table;
  FillTable(table, p);
  table.StringGridToVals();
  formula::FormulaEngine engine;
  CalcSettings settings;
  FitState state;
  state.FormulaText = p.formula;
  engine.DiscoveryCompile(p.formula);
  ParamVector params;
  params.fill(Real6(1.0L));
  state.SumNorm = 100.0L;
  const std::span<const DataPoint> points = table.Points().First(table.PointCount());
  Objective objective(engine, state, settings, points, formula::NumberParameters(engine.ParamTable));
  // Unchanged parameters reuse every column of the previous call; a search changes one
  // parameter per call, alternating between two values.
  int call = 0;
  for (auto _ : bench) {
    if (changing) {
      params[call % state.FitParamCount] = (call / state.FitParamCount) % 2 ? 1.0L : 1.0625L;
      ++call;
    }
    benchmark::DoNotOptimize(objective.Sum(params.data()));
  }
  bench.counters["evals_per_s"] = benchmark::Counter(static_cast<double>(p.points.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RunQuadratic299(benchmark::State& s) { WholeRun(s, Quadratic()); }
void BM_RunPolynomial9On168(benchmark::State& s) { WholeRun(s, Polynomial9()); }
void BM_RunCycles9On168(benchmark::State& s) { WholeRun(s, Cycles9()); }
void BM_RunQuadratic299Refined(benchmark::State& s) { WholeRun(s, Quadratic(), true); }
void BM_RunPolynomial9On168Refined(benchmark::State& s) { WholeRun(s, Polynomial9(), true); }
void BM_RunCycles9On168Refined(benchmark::State& s) { WholeRun(s, Cycles9(), true); }
void BM_SumQuadratic299(benchmark::State& s) { OneSum(s, Quadratic(), false); }
void BM_SumPolynomial9On168(benchmark::State& s) { OneSum(s, Polynomial9(), false); }
void BM_SumCycles9On168(benchmark::State& s) { OneSum(s, Cycles9(), false); }
void BM_SumChangingQuadratic299(benchmark::State& s) { OneSum(s, Quadratic(), true); }
void BM_SumChangingPolynomial9On168(benchmark::State& s) { OneSum(s, Polynomial9(), true); }
void BM_SumChangingCycles9On168(benchmark::State& s) { OneSum(s, Cycles9(), true); }
void BM_EvaluateQuadratic299(benchmark::State& s) { BareEvaluations(s, Quadratic()); }
void BM_EvaluatePolynomial9On168(benchmark::State& s) { BareEvaluations(s, Polynomial9()); }
void BM_EvaluateCycles9On168(benchmark::State& s) { BareEvaluations(s, Cycles9()); }

BENCHMARK(BM_SearchCostPerCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunQuadratic299)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunPolynomial9On168)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCycles9On168)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunQuadratic299Refined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunPolynomial9On168Refined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCycles9On168Refined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumQuadratic299)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumPolynomial9On168)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumCycles9On168)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumChangingQuadratic299)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumChangingPolynomial9On168)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumChangingCycles9On168)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvaluateQuadratic299)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvaluatePolynomial9On168)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvaluateCycles9On168)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvelle::fit

BENCHMARK_MAIN();
