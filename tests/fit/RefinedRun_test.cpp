// Runs with the least-squares refinement: its report section, its drawing, Stop and progress,
// and the runs without it, which stay exactly as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "diagram/CanvasScript.h"
#include "fit/ApproximationRun.h"
#include "fit/FitFixture.h"
#include "fit/RefinedCurve.h"
#include "fit/RunMessages.h"
#include "support/Fnv1a.h"

namespace orvelle::fit {
namespace {

using testing::FillTable;
using testing::FirstLineStartingWith;
using testing::kLine;
using testing::Lines;
using testing::Rows;
using testing::RunBench;
using testing::RunItsSearchAlone;
using testing::WithSupersededLine;

// FNV-1a of the drawing as text: a fingerprint of every operation and setting.
std::uint64_t Fingerprint(const diagram::RecordingCanvas& canvas) {
  return orvelle::testing::Fnv1a(diagram::WriteCanvasScript(diagram::ScriptOf(canvas)));
}

// The report lines from the refinement's heading on.
Lines Section(const Lines& memo) {
  return Lines(FirstLineStartingWith(memo, "Least squares refinement"), memo.end());
}

TEST(RefinedRunTest, OffByDefaultReportAndPictureAsBefore) {
  RunBench b;
  EXPECT_FALSE(b.settings.Refine);
  FillTable(b.table, kLine);
  EXPECT_EQ(b.Run("a*x+b"), RunOutcome::Completed);
  // Recorded from the run before the refinement existed.
  EXPECT_EQ(b.ui.memo.size(), 17u);
  EXPECT_EQ(b.ui.memo.back(), "b =  1.14999898989299E+0000");
  EXPECT_EQ(Fingerprint(b.canvas), 0x680eb63cbdf1c9c0ull);
  EXPECT_FALSE(b.Refinement());
}

// A straight line: least squares in closed form (exact fractions), a = 549/280, b = 67/60,
// RSS = 239/1680, s = sqrt(RSS / 4), SE(a) = s / sqrt(Sxx), SE(b) = s sqrt(1/6 + 3.5^2 / Sxx),
// t(0.975, 4) = 2.7764451051977987.
TEST(RefinedRunTest, StraightLineGetsItsClosedFormFitErrorsAndRSquared) {
  RunBench on;
  const Rows rows = {{1, 3.125}, {2, 4.875}, {3, 7.25}, {4, 8.75}, {5, 11}, {6, 12.875}};
  FillTable(on.table, rows);
  on.settings.Refine = true;
  EXPECT_EQ(on.Run("a*x+b"), RunOutcome::Completed);
  // The search's report is that of the search alone from the global search's best but for the
  // line above its parameters; the global search's line, the start that won and the section
  // follow it.
  RunBench alone;
  RunItsSearchAlone(on, "a*x+b", rows, alone);
  const Lines search = WithSupersededLine(alone.ui.memo);
  ASSERT_GT(on.ui.memo.size(), search.size());
  EXPECT_EQ(Lines(on.ui.memo.begin(), on.ui.memo.begin() + search.size()), search);
  const Lines section(on.ui.memo.begin() + search.size(), on.ui.memo.end());
  ASSERT_EQ(section.size(), 8u);
  EXPECT_TRUE(
      section[0].starts_with("Starting values by global search: 1 sample over 0 nonlinear "
                             "parameters, "))
      << section[0];
  EXPECT_TRUE(section[1].starts_with("Refined from the best of 2 starts: the global search's best"))
      << section[1];
  EXPECT_TRUE(section[2].starts_with("Least squares refinement: converged after ")) << section[2];
  EXPECT_EQ(section[3], "    RSS =  1.42261904761905E-0001   s =  1.89E-0001   N = 6   N - p = 4");
  EXPECT_EQ(section[4], "    R-squared = 0.997890   Adjusted R-squared = 0.997362");
  EXPECT_EQ(section[5], "Refined parameters (value, standard error, 95% confidence interval):");
  EXPECT_EQ(section[6],
            "a =  1.96071428571429E+0000  ± 4.51E-0002  [ 1.83555E+0000 ..  2.08588E+0000 ]");
  EXPECT_EQ(section[7],
            "b =  1.11666666666667E+0000  ± 1.76E-0001  [ 6.29217E-0001 ..  1.60412E+0000 ]");

  const refine::Refinement& r = *on.Refinement();
  EXPECT_EQ(r.Result.Status, refine::RefineStatus::Converged);
  EXPECT_NEAR(r.Result.Parameters[0], 549.0 / 280, 1e-14);
  EXPECT_NEAR(r.Result.Parameters[1], 67.0 / 60, 1e-14);
  const refine::FitStatistics& s = *r.Statistics;
  EXPECT_NEAR(s.Rss, 239.0 / 1680, 1e-15);
  EXPECT_NEAR(*s.RSquared, 0.997889892563306, 1e-14);
  EXPECT_NEAR(*s.Errors[0].StdError, 0.04508118149705116, 1e-14);
  EXPECT_NEAR(*s.Errors[1].StdError, 0.17556597819171202, 1e-14);
  EXPECT_NEAR(s.Correlation[0][1], -0.8987170342729172, 1e-13);
  // The search's values stand in the state; the picture shows the refined curve.
  EXPECT_TRUE(std::equal(on.state.FitParams.begin(), on.state.FitParams.begin() + 2,
                         alone.state.FitParams.begin()));
  EXPECT_EQ(on.state.ReportedS, alone.state.ReportedS);
}

// y = a exp(b x) on six points; the answer of an independent Gauss-Newton solution in 40-digit
// arithmetic (mpmath): a = 1.988867117590902412, b = 0.31318758250109443983,
// RSS = 0.013429552704859467852, SE(a) = 0.027786252557387878438, SE(b) =
// 0.0033352692262891850162, R^2 = 0.99966608726763364182, correlation -0.95371183484920683223.
TEST(RefinedRunTest, ExponentialAgreesWithAnIndependentSolution) {
  RunBench b;
  FillTable(b.table, {{0, 2.0}, {1, 2.75}, {2, 3.625}, {3, 5.125}, {4, 7.0}, {5, 9.5}});
  b.settings.Refine = true;
  b.settings.CustomParams = b.settings.StartValuesEntered = true;
  b.state.CustomStartValues[1] = 0.5L;
  EXPECT_EQ(b.Run("a*exp(b*x)"), RunOutcome::Completed);
  const refine::Refinement& r = *b.Refinement();
  ASSERT_EQ(r.Result.Status, refine::RefineStatus::Converged) << refine::StatusText(r.Result);
  EXPECT_NEAR(r.Result.Parameters[0], 1.988867117590902412, 1e-13);
  EXPECT_NEAR(r.Result.Parameters[1], 0.31318758250109443983, 1e-14);
  const refine::FitStatistics& s = *r.Statistics;
  EXPECT_NEAR(s.Rss, 0.013429552704859467852, 1e-15);
  EXPECT_NEAR(*s.Errors[0].StdError, 0.027786252557387878438, 1e-12);
  EXPECT_NEAR(*s.Errors[1].StdError, 0.0033352692262891850162, 1e-13);
  EXPECT_NEAR(*s.RSquared, 0.99966608726763364182, 1e-14);
  EXPECT_NEAR(s.Correlation[0][1], -0.95371183484920683223, 1e-12);
  EXPECT_EQ(Section(b.ui.memo).size(), 6u);
}

// a*b*x + c: the data fix a*b and c only; a and b are "not determined", c keeps its error.
TEST(RefinedRunTest, RankDeficientModelSaysWhichParametersAreNotDetermined) {
  RunBench b;
  FillTable(b.table, {{1, 2.5}, {2, 4.75}, {3, 7.0}, {4, 9.5}, {5, 11.5}});
  b.settings.Refine = true;
  EXPECT_EQ(b.Run("a*b*x+c"), RunOutcome::Completed);
  const Lines section = Section(b.ui.memo);
  ASSERT_EQ(section.size(), 7u);
  EXPECT_TRUE(section[4].starts_with("a = ")) << section[4];
  EXPECT_NE(section[4].find("not determined: the data fix only a combination with b"),
            std::string::npos)
      << section[4];
  EXPECT_NE(section[5].find("not determined: the data fix only a combination with a"),
            std::string::npos)
      << section[5];
  EXPECT_NE(section[6].find("± "), std::string::npos) << section[6];
  const refine::FitStatistics& s = *b.Refinement()->Statistics;
  EXPECT_FALSE(s.Errors[0].StdError);
  EXPECT_FALSE(s.Errors[1].StdError);
  ASSERT_TRUE(s.Errors[2].StdError);
  EXPECT_TRUE(std::isfinite(*s.Errors[2].StdError));
}

// a*ln(x - b) from a = 1, b = 0: every trial b at or above the first abscissa faults; the
// refinement still reaches
// the parameters the data were made with, far closer than the search does.
TEST(RefinedRunTest, ModelThatFaultsInPartOfTheRegionStillConverges) {
  RunBench b;
  Rows rows;
  for (double x : {0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0}) rows.emplace_back(x, 2 * std::log(x - 0.5));
  FillTable(b.table, rows);
  b.settings.Refine = true;
  b.settings.CustomParams = b.settings.StartValuesEntered = true;
  b.state.CustomStartValues[1] = 0.0L;
  EXPECT_EQ(b.Run("a*ln(x-b)"), RunOutcome::Completed);
  const refine::Refinement& r = *b.Refinement();
  ASSERT_EQ(r.Result.Status, refine::RefineStatus::Converged) << refine::StatusText(r.Result);
  // The table holds 15 significant digits of each y.
  EXPECT_NEAR(r.Result.Parameters[0], 2.0, 1e-12);
  EXPECT_NEAR(r.Result.Parameters[1], 0.5, 1e-12);
  EXPECT_LE(r.Result.Rss, r.Result.StartRss);
}

// Another criterion: one line, and the picture exactly as without the refinement.
TEST(RefinedRunTest, OtherCriterionSkipsWithOneLine) {
  RunBench off, on;
  FillTable(off.table, kLine);
  FillTable(on.table, kLine);
  off.settings.CriterionIndex = on.settings.CriterionIndex = 1;
  on.settings.Refine = true;
  off.Run("a*x+b");
  on.Run("a*x+b");
  Lines expected = off.ui.memo;
  expected.push_back(
      "Least squares refinement: skipped, applies to the least-squares criterion only");
  EXPECT_EQ(on.ui.memo, expected);
  EXPECT_EQ(Fingerprint(on.canvas), Fingerprint(off.canvas));
  EXPECT_EQ(refine::StatusText(on.Refinement()->Result),
            "skipped: applies to the least-squares criterion only");
}

// The curve with the refined parameters, under it the band: two dashed one-pixel lines in the
// lighter blue, which end where the curve's solid line begins; then the dots.
TEST(RefinedRunTest, PictureShowsTheBandUnderTheRefinedCurve) {
  RunBench b;
  FillTable(b.table, {{1, 3.125}, {2, 4.875}, {3, 7.25}, {4, 8.75}, {5, 11}, {6, 12.875}});
  b.settings.Refine = true;
  b.Run("a*x+b");
  const diagram::TColor band = BandColor(diagram::clBlue);
  EXPECT_EQ(band, diagram::RGBColor(128, 128, 255));
  int bandSegments = 0, curveSegments = 0, curveAfterBand = 0;
  for (const diagram::CanvasCall& call : b.canvas.Calls()) {
    if (call.Op != diagram::CanvasOp::LineTo) continue;
    if (call.Pen.Color == band) {
      EXPECT_EQ(call.Pen.Style, diagram::TPenStyle::psDash);
      EXPECT_EQ(call.Pen.Width, 1);
      EXPECT_EQ(call.Brush.Style, diagram::TBrushStyle::bsClear);
      EXPECT_EQ(curveSegments, 0);
      ++bandSegments;
    } else if (call.Pen.Color == diagram::clBlue && call.Pen.Style == diagram::TPenStyle::psSolid &&
               call.Pen.Width <= 1 && bandSegments > 0) {
      ++curveSegments;
      curveAfterBand += call.Brush.Style == diagram::TBrushStyle::bsSolid;
    }
  }
  // The band lies inside the plot rectangle almost everywhere (its ends may leave it).
  EXPECT_GT(bandSegments, 600);
  EXPECT_GT(curveSegments, 300);
  EXPECT_EQ(curveAfterBand, curveSegments);
  EXPECT_EQ(b.image.PenColor, diagram::clRed);
}

// A user interface that asks to stop as soon as the refinement has begun.
TEST(RefinedRunTest, StopEndsTheRefinementAndKeepsTheSearchsValues) {
  RunBench b;
  b.ui.stopInStatus = kStatusRefining;
  FillTable(b.table, kLine);
  b.settings.Refine = true;
  // Custom starting values: no global search comes between the search and the refinement.
  b.settings.CustomParams = b.settings.StartValuesEntered = true;
  // The search completed; the refinement reports its progress once and stops at once.
  EXPECT_EQ(b.Run("a*x+b"), RunOutcome::Completed);
  const Lines section = Section(b.ui.memo);
  ASSERT_FALSE(section.empty());
  EXPECT_TRUE(section[0].starts_with("Least squares refinement: stopped after 0 iterations"))
      << section[0];
  EXPECT_NE(std::find(b.ui.memo.begin(), b.ui.memo.end(), "Calculation Accomplished"),
            b.ui.memo.end());
  const refine::Refinement& r = *b.Refinement();
  EXPECT_EQ(r.Result.Status, refine::RefineStatus::Stopped);
  EXPECT_EQ(r.Result.Parameters[0],
            ToDouble(b.state.FitParams[0]));
  ASSERT_TRUE(r.Statistics);  // the errors at the search's values
  EXPECT_TRUE(r.Statistics->Errors[0].StdError);
  EXPECT_EQ(b.ui.statuses.back(), kStatusEntering);
}

TEST(RefinedRunTest, ProgressIsReportedDuringTheRefinement) {
  RunBench b, off;
  FillTable(b.table, {{0, 2.0}, {1, 2.75}, {2, 3.625}, {3, 5.125}, {4, 7.0}, {5, 9.5}});
  b.settings.Refine = true;
  // A coarse search leaves the refinement a few iterations.
  b.settings.Exectness = off.settings.Exectness = 0.01L;
  b.settings.CustomParams = b.settings.StartValuesEntered = true;
  b.state.CustomStartValues[1] = 0.5L;
  const std::size_t before = [&] {
    FillTable(off.table, {{0, 2.0}, {1, 2.75}, {2, 3.625}, {3, 5.125}, {4, 7.0}, {5, 9.5}});
    off.settings.CustomParams = off.settings.StartValuesEntered = true;
    off.state.CustomStartValues[1] = 0.5L;
    off.Run("a*exp(b*x)");
    return off.ui.progress.size();
  }();
  b.Run("a*exp(b*x)");
  // The refinement's reports: its iteration count and the RSS it has reached.
  ASSERT_GT(b.ui.progress.size(), before + 1);
  EXPECT_EQ(b.ui.progress[before].first, 0.0);
  EXPECT_GT(static_cast<double>(b.ui.progress[before].second), 0.0134296);
  EXPECT_GE(b.ui.progress.back().first, 1.0);
  EXPECT_NEAR(static_cast<double>(b.ui.progress.back().second), 0.013429552704859467852, 1e-12);
}

}  // namespace
}  // namespace orvelle::fit
