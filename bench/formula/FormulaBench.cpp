// One EvaluateFormula of a formula against the same formula in muparser (double precision, no
// rounding), side by side; the run ends with the ratio of the two for each formula.

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "formula/FormulaEngine.h"

namespace {

using orvelle::Real6;
using orvelle::formula::FormulaEngine;

struct Formula {
  const char* label;
  const char* text;
};

constexpr Formula kFormulas[] = {
    {"quadratic", "a*sqr(x)+b*x+c"},
    {"nine_params", "a*sqr(x)+b*sin(c*x+d)+e*exp(f*sqrt(abs(x)))+g*ln(h+sqr(i*x))"},
};

constexpr int kPoints = 64;

// Abscissas as a fit sees them: a new x for every evaluation.
std::array<double, kPoints> Abscissas() {
  std::array<double, kPoints> xs;
  for (int i = 0; i < kPoints; ++i) xs[i] = -2.0 + 4.0 * i / (kPoints - 1);
  return xs;
}

double ParamValue(int k) { return 0.25 + 0.125 * k; }

// EvaluateFormula, or with byReduction the literal in-place reduction it replaces.
void Orvelle(benchmark::State& state, const char* text, bool byReduction) {
  FormulaEngine engine;
  engine.DiscoveryCompile(text);
  int xSlot = 0;
  for (int k = 1; k <= engine.ParamTable.NameCount; ++k) {
    if (orvelle::formula::IsVariableName(engine.ParamTable.Slots[k].name)) xSlot = k;
    engine.ParamTable.Slots[k].value = Real6(ParamValue(k));
  }
  std::array<Real6, kPoints> xs;
  const auto abscissas = Abscissas();
  for (int i = 0; i < kPoints; ++i) xs[i] = Real6(abscissas[i]);
  int i = 0;
  for (auto _ : state) {
    engine.ParamTable.Slots[xSlot].value = xs[i];
    i = (i + 1) % kPoints;
    benchmark::DoNotOptimize(byReduction ? engine.EvaluateFormulaByReduction(text)
                                         : engine.EvaluateFormula(text));
  }
}

void MuParser(benchmark::State& state, const char* text) {
  mu::Parser parser;
  parser.DefineFun(
      "sqr", +[](double v) { return v * v; });
  std::array<double, 10> values{};
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
  for (int k = 0; k < 9; ++k) {
    values[k] = ParamValue(k + 1);
    parser.DefineVar(names[k], &values[k]);
  }
  double x = 0;
  parser.DefineVar("x", &x);
  parser.SetExpr(text);
  const auto abscissas = Abscissas();
  int i = 0;
  for (auto _ : state) {
    x = abscissas[i];
    i = (i + 1) % kPoints;
    benchmark::DoNotOptimize(parser.Eval());
  }
}

// The console output, and at the end the time of Orvelle over the time of muparser.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With --benchmark_repetitions the median stands for the repetitions.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nns per evaluation: EvaluateFormula (Real6 rounding), muparser (double), their ratio;"
        " the in-place reduction EvaluateFormula replaces:\n");
    for (const Formula& f : kFormulas) {
      const double ours = times_["Orvelle/" + std::string(f.label)];
      const double theirs = times_["muparser/" + std::string(f.label)];
      const double reduction = times_["Reduction/" + std::string(f.label)];
      if (ours == 0 || theirs == 0) continue;
      std::printf("  %-12s %8.1f ns  %8.1f ns  ratio %.2f  reduction %8.1f ns   %s\n", f.label,
                  ours, theirs, ours / theirs, reduction, f.text);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Formula& f : kFormulas) {
    benchmark::RegisterBenchmark(("Orvelle/" + std::string(f.label)).c_str(), Orvelle, f.text,
                                 false);
    benchmark::RegisterBenchmark(("Reduction/" + std::string(f.label)).c_str(), Orvelle, f.text,
                                 true);
    benchmark::RegisterBenchmark(("muparser/" + std::string(f.label)).c_str(), MuParser, f.text);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
