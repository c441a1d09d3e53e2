// Refined runs from the published starting values of NIST's reference problems: with the best of
// the search's end and the user's own values, every parameter gets at least 6 correct digits
// from either start. The refinement of the search's end alone misses on 8 of these 29 (BoxBOD,
// MGH09 and Lanczos1-3 from their first start, Lanczos1-3 from their second), a plain
// Levenberg-Marquardt from the user's values on 2 (Rat43 and MGH10 from their first start).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReferenceProblems.h"
#include "fit/ApproximationRun.h"
#include "fit/FitFixture.h"
#include "formula/ParamNumbering.h"

namespace orvelle::fit {
namespace {

using refine::testing::CorrectDigits;
using refine::testing::NistProblem;
using refine::testing::ReferenceProblem;
using testing::FillTable;
using testing::Rows;
using testing::RunBench;

struct PublishedStarts {
  const char* name;
  const char* formula;                 // "" for the problem's own; the run's language has no "^"
  std::vector<double> start1, start2;  // an empty one is left out
};

const PublishedStarts kCases[] = {
    {"Misra1a", "", {500, 1e-4}, {250, 5e-4}},
    {"Misra1b", "", {500, 1e-4}, {300, 2e-4}},
    {"Misra1c", "", {500, 1e-4}, {600, 2e-4}},
    {"Misra1d", "", {500, 1e-4}, {450, 3e-4}},
    {"BoxBOD", "", {1, 1}, {100, 0.75}},
    {"DanWood", "b1*exp(b2*ln(x))", {1, 5}, {0.7, 4}},
    {"MGH09", "", {25, 39, 41.5, 39}, {0.25, 0.39, 0.415, 0.39}},
    // From start 1 (50, 150, -100, 1, 2) the pattern search alone takes about 9 s; the user's
    // values win there too.
    {"MGH17", "", {}, {0.5, 1.5, -1, 0.01, 0.02}},
    {"Rat42", "", {100, 1, 0.1}, {75, 2.5, 0.07}},
    {"Rat43", "b1/exp(ln(1+exp(b2-b3*x))/b4)", {100, 10, 1, 1}, {700, 5, 0.75, 1.3}},
    {"Eckerle4", "", {1, 10, 500}, {1.5, 5, 450}},
    {"MGH10", "", {2, 400000, 25000}, {0.02, 4000, 250}},
    {"Lanczos1", "", {1.2, 0.3, 5.6, 5.5, 6.5, 7.6}, {0.5, 0.7, 3.6, 4.2, 4, 6.3}},
    {"Lanczos2", "", {1.2, 0.3, 5.6, 5.5, 6.5, 7.6}, {0.5, 0.7, 3.6, 4.2, 4, 6.3}},
    {"Lanczos3", "", {1.2, 0.3, 5.6, 5.5, 6.5, 7.6}, {0.5, 0.7, 3.6, 4.2, 4, 6.3}},
};

// The index of the parameter's published starting value: "b3" is 2.
int CertificateIndex(const std::string& name) { return std::stoi(name.substr(1)) - 1; }

TEST(ReferenceStartsTest, EveryParameterHasSixDigitsFromBothPublishedStarts) {
  for (const PublishedStarts& c : kCases) {
    const ReferenceProblem& problem = NistProblem(c.name);
    const std::string formula = *c.formula != 0 ? c.formula : problem.Formula;
    Rows rows;
    for (std::size_t i = 0; i < problem.X.size(); ++i)
      rows.emplace_back(problem.X[i], problem.Y[i]);
    for (const std::vector<double>* start : {&c.start1, &c.start2}) {
      if (start->empty()) continue;
      RunBench b;
      FillTable(b.table, rows);
      b.settings.Refine = true;
      b.settings.CustomParams = b.settings.StartValuesEntered = true;
      // The run numbers the parameters by their first appearance (MGH17 names b4 before b3).
      const std::vector<std::string> names = formula::CompileParameters(b.engine, formula).Names;
      for (std::size_t k = 0; k < names.size(); ++k) {
        b.state.CustomStartValues[k] = (*start)[CertificateIndex(names[k])];
      }
      ASSERT_EQ(b.Run(formula), RunOutcome::Completed) << c.name;
      // The certificate is in the formula's order, as the run's parameters are.
      EXPECT_GE(CorrectDigits(problem, b.Refinement()->Result.Parameters), 6)
          << c.name << " from start " << (start == &c.start1 ? 1 : 2) << ", won by "
          << b.last.Refined->BestStart;
    }
  }
}

}  // namespace
}  // namespace orvelle::fit
