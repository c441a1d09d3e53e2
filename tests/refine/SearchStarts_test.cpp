// A global search run ahead of Solve: Solve then refines from its best just as from the search it
// runs itself, runs none, and lets the problem's own start compete.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "refine/Solve.h"

namespace orvelle::refine {
namespace {

// 3 exp(-0.4 x) + 0.03 at x = 0 .. 12 with a small deterministic ripple.
data::Dataset Decay() {
  data::Dataset data;
  for (int i = 0; i <= 24; ++i) {
    const double x = i / 2.0;
    data.Add(x, 3 * std::exp(-0.4 * x) + 0.03 + 0.01 * std::sin(7 * x), true);
  }
  return data;
}

TEST(SearchStarts, SolveRefinesFromTheSearchRunAheadAsFromItsOwn) {
  struct Case {
    const char* what;
    std::vector<ParameterSpec> parameters;
  };
  const Case cases[] = {
      {"free", {{"a", 1}, {"k", 1}, {"c", 1}}},
      // The upper bound of c is active: a best on it must not be moved off it.
      {"bounded", {{"a", 1}, {"k", 1, false, 0.0}, {"c", 1, false, 0.0, 0.02}}},
      {"fixed", {{"a", 1}, {"k", 0.4, true}, {"c", 1}}},
  };
  for (const Case& c : cases) {
    const FitProblem problem{"a*exp(-k*x)+c", Decay(), c.parameters};
    const FitSummary itself = Solve(problem, {});
    const std::optional<SearchedStart> ahead = SearchStarts(problem, {});
    ASSERT_TRUE(ahead) << c.what;
    FitOptions options;
    options.Searched = ahead;
    std::vector<SolveStage> stages;
    options.Progress = [&](const SolveProgress& now) { stages.push_back(now.Stage); };
    options.StartName = "the search's values";
    const FitSummary after = Solve(problem, options);

    for (const SolveStage stage : stages) EXPECT_EQ(stage, SolveStage::LocalFit) << c.what;
    ASSERT_TRUE(itself.Global && after.Global) << c.what;
    EXPECT_EQ(GlobalSummaryLine(*after.Global), GlobalSummaryLine(*itself.Global)) << c.what;
    EXPECT_EQ(after.Refined.Result.Status, RefineStatus::Converged) << c.what;
    EXPECT_EQ(after.Refined.Result.Parameters, itself.Refined.Result.Parameters) << c.what;
    EXPECT_EQ(after.Refined.Result.Iterations, itself.Refined.Result.Iterations) << c.what;
    if (std::string(c.what) == "bounded") {
      ASSERT_EQ(after.Refined.Limits.size(), 3u);
      EXPECT_EQ(after.Refined.Limits[2].AtBound, BoundSide::Upper);
    }
    // The problem's own start competed and tied.
    EXPECT_EQ(after.BestStart, "the global search's best") << c.what;
    ASSERT_GE(after.ReportLines.size(), 2u);
    EXPECT_EQ(after.ReportLines[0], itself.ReportLines[0]) << c.what;
    EXPECT_TRUE(after.ReportLines[1].starts_with(
        "Refined from the best of 2 starts: the global search's best (RSS "))
        << after.ReportLines[1];
    EXPECT_EQ(std::vector<std::string>(after.ReportLines.begin() + 2, after.ReportLines.end()),
              std::vector<std::string>(itself.ReportLines.begin() + 1, itself.ReportLines.end()))
        << c.what;
  }
}

// Where the global search cannot run, there is nothing to carry.
TEST(SearchStarts, NothingWhereTheSearchCannotRun) {
  EXPECT_FALSE(SearchStarts({"a*(", Decay(), {{"a", 1}}}, {}));
  EXPECT_FALSE(SearchStarts({"a*x+b", Decay(), {{"a", 1}}}, {}));  // a value short
  EXPECT_FALSE(SearchStarts({"a*x+b", Decay(), {{"a", 1, false, 2.0, 1.0}, {"b", 1}}}, {}));
}

}  // namespace
}  // namespace orvelle::refine
