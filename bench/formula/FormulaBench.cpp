// One EvaluateFormula of a formula against the same formula in muparser (double precision, no
// rounding), side by side; the run ends with the ratio of the two for each formula. Each formula
// runs over 64 abscissas, a small data set as a fit sees it again and again, and over 4096,
// more function arguments than the evaluator remembers, so that every function is computed.

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "formula/FormulaEngine.h"
#include "formula/ParamNumbering.h"
#include "formula/internal/ReductionEvaluator.h"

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

struct Sample {
  const char* suffix;  // of the benchmark's name
  int points;
};

constexpr Sample kSamples[] = {{"", 64}, {"/4096x", 4096}};

// Abscissas as a fit sees them: a new x for every evaluation, the data set over and over.
std::vector<double> Abscissas(int points) {
  std::vector<double> xs(points);
  for (int i = 0; i < points; ++i) xs[i] = -2.0 + 4.0 * i / (points - 1);
  return xs;
}

double ParamValue(int k) { return 0.25 + 0.125 * k; }

// EvaluateFormula, or with byReduction the literal in-place reduction it replaces.
void Orvelle(benchmark::State& state, const char* text, bool byReduction, int points) {
  FormulaEngine engine;
  engine.DiscoveryCompile(text);
  const int xSlot = orvelle::formula::NumberParameters(engine.ParamTable).VariableSlot;
  for (int k = 1; k <= engine.ParamTable.NameCount; ++k) {
    engine.ParamTable.Slots[k].value = Real6(ParamValue(k));
  }
  std::vector<Real6> xs;
  for (double x : Abscissas(points)) xs.push_back(Real6(x));
  int i = 0;
  for (auto _ : state) {
    engine.ParamTable.Slots[xSlot].value = xs[i];
    if (++i == points) i = 0;
    benchmark::DoNotOptimize(
        byReduction ? orvelle::formula::reference::EvaluateFormulaByReduction(engine, text)
                    : engine.EvaluateFormula(text));
  }
}

void MuParser(benchmark::State& state, const char* text, int points) {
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
  const auto abscissas = Abscissas(points);
  int i = 0;
  for (auto _ : state) {
    x = abscissas[i];
    if (++i == points) i = 0;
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
    for (const Sample& sample : kSamples) {
      for (const Formula& f : kFormulas) {
        const std::string name = std::string(f.label) + sample.suffix;
        const double ours = times_["Orvelle/" + name];
        const double theirs = times_["muparser/" + name];
        const double reduction = times_["Reduction/" + name];
        if (ours == 0 || theirs == 0) continue;
        std::printf("  %-19s %8.1f ns  %8.1f ns  ratio %.2f  reduction %8.1f ns   %s\n",
                    name.c_str(), ours, theirs, ours / theirs, reduction, f.text);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Sample& sample : kSamples) {
    for (const Formula& f : kFormulas) {
      const std::string name = std::string(f.label) + sample.suffix;
      benchmark::RegisterBenchmark(("Orvelle/" + name).c_str(), Orvelle, f.text, false,
                                   sample.points);
      benchmark::RegisterBenchmark(("Reduction/" + name).c_str(), Orvelle, f.text, true,
                                   sample.points);
      benchmark::RegisterBenchmark(("muparser/" + name).c_str(), MuParser, f.text, sample.points);
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
