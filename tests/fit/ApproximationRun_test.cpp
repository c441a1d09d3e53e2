/*
 * Runs whole approximations on a bench that holds the table, settings, state, canvas and a
 * recording user interface, then checks what the run left in them. A test fills the table and
 * changes settings first, because the run reads both, and then passes a formula to Run. The
 * outcome tells how the run ended, while the memo, statuses, messages, questions, sounds and
 * progress reports show how far it got. Many expected figures are exact, down to the iteration
 * count and the number of calls of Sum, so a change in the arithmetic or in the order of the
 * search steps shows up here.
 */
#include "fit/ApproximationRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/FloatFault.h"
#include "fit/FitFixture.h"
#include "fit/RunMessages.h"

namespace orvelle::fit {
namespace {

using testing::FillTable;
using testing::kLine;
using testing::Lines;
using testing::RunBench;

// Compares whole lines, so the leading spaces and the padding before a number in an expected line
// count too.
bool Contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ApproximationRunTest, WholeRunReportsEveryLine) {
  RunBench b;
  FillTable(b.table, kLine);
  EXPECT_EQ(b.Run("a * x + b"), RunOutcome::Completed);
  // Least squares gives a = 1.94, b = 1.15 exactly; the search stops within its exactness.
  const Lines memo = {"",
                      "Calculation - Please Wait.",
                      "TimeStart=10:00:00",
                      "Start Values:",
                      "a = 2.32333330999609",
                      "b = 1",
                      "Function: a*x+b",
                      "Calculation Accomplished",
                      "Time  End=10:00:03",
                      "Elipsed time=0:00:03",
                      "    S= 9.54521404189563E-0002",
                      "    R^2=90.455%",
                      "    Iterations = 23",
                      "    Uses function \"Sum\" =  2.07000000000000E+0002",
                      "Parameters:",
                      "a =  1.94000032002441E+0000",
                      "b =  1.14999898989299E+0000"};
  EXPECT_EQ(b.ui.memo, memo);
  const Lines statuses = {"Calculation - Please Wait",
                          "Preparing for calculation starting values...",
                          "Analising function:a*x+0",
                          "Minimize...",
                          "MinOfFunction:0.963666666659265",
                          "Found Parameter:2.32333330999609",
                          "Analising function:0*x+b",
                          "Found Parameter:1",
                          "Preparing for calculation parameters...",
                          "Minimize...",
                          "Calculation Accomplished",
                          "Entering parameters"};
  EXPECT_EQ(b.ui.statuses, statuses);
  EXPECT_EQ(b.ui.sounds, Lines{"ok.wav"});
  EXPECT_TRUE(b.ui.messages.empty());
  EXPECT_TRUE(b.ui.questions.empty());
  EXPECT_EQ(b.state.IterationCount, 23);
  EXPECT_EQ(b.state.SumCallCount, 207.0);
  // The formula was entered with spaces; the state, the memo and the statuses hold it without
  // them.
  EXPECT_EQ(b.state.FormulaText, "a*x+b");
}

TEST(ApproximationRunTest, DiagramShowsTheCurveAndThePoints) {
  RunBench b;
  FillTable(b.table, kLine);
  b.Run("a*x+b");
  EXPECT_EQ(b.image.XMin, 1.0);
  EXPECT_EQ(b.image.XMax, 4.0);
  EXPECT_EQ(b.image.YMin, 0x1.8cccccccccp+1);  // 3.1 as the Real6 of the table holds it
  EXPECT_EQ(b.image.PenColor, diagram::clRed);
  EXPECT_EQ(b.image.PenWidth, 1);
  EXPECT_EQ(b.image.XYFontSize, 12);
  EXPECT_FALSE(b.image.GraphAxes);
  // The last four drawing operations are the dots, one per point.
  const auto& calls = b.canvas.Calls();
  // A dot is a line of no length drawn with a red pen 4 wide. Four such lines must be among the
  // last eight calls, so the points are drawn after the curve and are not covered by it.
  ASSERT_GE(calls.size(), 8u);
  int dots = 0;
  for (auto it = calls.end() - 8; it != calls.end(); ++it) {
    if (it->Op == diagram::CanvasOp::LineTo && it->Pen.Color == diagram::clRed &&
        it->Pen.Width == 4 && it->X1 == it->X2 && it->Y1 == it->Y2) {
      ++dots;
    }
  }
  EXPECT_EQ(dots, 4);
}

// The formula is checked before the run reports anything, so a refused one leaves the memo and the
// statuses empty and shows a single message. The variable x does not count as a parameter, which
// is why "x" alone has too few. The last case has eleven names, a to k, besides x, one more than
// the limit.
TEST(ApproximationRunTest, ChecksEndTheRunWithTheirMessage) {
  const struct {
    const char* formula;
    std::string message;
  } cases[] = {
      {"", "The null string entered."},
      {"   ", "The null string entered."},
      {"a*x^2", "Impermissible symbol in function"},
      {"a*x,5", "Impermissible symbol in function"},
      {"(a*x+b", "Revise the number of brackets!"},
      {"x", "Number of parameters in your function < 1 !"},
      {"3*2", "Number of parameters in your function < 1 !"},
      {"a*x+", "The operator \"+\" has no right operand."},
      {"a+b+c+d+e+f+g+h+i+j+k*x", "The formula has more than 10 names."},
  };
  for (const auto& c : cases) {
    RunBench b;
    FillTable(b.table, kLine);
    EXPECT_EQ(b.Run(c.formula), RunOutcome::EndedByMessage) << c.formula;
    EXPECT_EQ(b.ui.messages, Lines{c.message}) << c.formula;
    EXPECT_TRUE(b.ui.memo.empty()) << c.formula;
    EXPECT_TRUE(b.ui.statuses.empty()) << c.formula;
  }
}

TEST(ApproximationRunTest, TableChecksComeFirst) {
  {
    RunBench b;  // rows 2 and 3 only: the table passes, but nothing was entered in row 1
    b.table.SetCell(data::kColumnX, 2, "1");
    b.table.SetCell(data::kColumnY, 2, "1");
    b.table.SetCell(data::kColumnUses, 2, "+");
    b.table.SetCell(data::kColumnX, 3, "2");
    b.table.SetCell(data::kColumnY, 3, "3");
    b.table.SetCell(data::kColumnUses, 3, "+");
    // This formula would be refused for its ^ on its own. Getting the message about the data
    // instead proves that the table is checked first.
    EXPECT_EQ(b.Run("a*x^2"), RunOutcome::EndedByMessage);
    EXPECT_EQ(b.ui.messages, Lines{"Data not loaded!"});
  }
  {
    RunBench b;  // the data block ends at the empty row 2, holding one point
    // The zeros only hold the place of row 2, which is emptied next. The point in row 3 then lies
    // behind the gap and is not counted, leaving one point.
    FillTable(b.table, {{1, 1}, {0, 0}, {3, 5}});
    b.table.SetCell(data::kColumnX, 2, "");
    b.table.SetCell(data::kColumnY, 2, "");
    b.table.SetCell(data::kColumnUses, 2, "");
    EXPECT_EQ(b.Run("a*x"), RunOutcome::EndedByMessage);
    EXPECT_EQ(b.ui.messages, Lines{"For 1 point you can plot infinity number of functions!"});
  }
  {
    RunBench b;
    // A single row with nothing after it gets a different message from a single point followed by
    // a gap and more data.
    FillTable(b.table, {{1, 1}});
    EXPECT_EQ(b.Run("a*x"), RunOutcome::EndedByMessage);
    EXPECT_EQ(b.ui.messages, Lines{"For the one point I can DRIVE infinity assemblage of curves!"});
  }
}

// A row left out is never read as a number, as without the refinement it never was: one beyond
// the range of a double, or a sigma text beyond it, leaves the run as it was.
TEST(ApproximationRunTest, RowsLeftOutAndSigmaTextsDoNotEndARunWithoutTheRefinement) {
  RunBench plain, unused, sigma;
  for (RunBench* b : {&plain, &unused, &sigma}) FillTable(b->table, {{1, 3.1}, {2, 4.9}, {3, 7.2}});
  // 1e400 is beyond the largest double, about 1.8e308, so reading it as a number would overflow.
  // The mark in the uses column keeps the row out of the fit, and the parameters must equal those
  // of the plain run exactly.
  unused.table.SetCell(data::kColumnX, 4, "1e400");
  unused.table.SetCell(data::kColumnY, 4, "2");
  unused.table.SetCell(data::kColumnUses, 4, data::kUnusedMark);
  sigma.table.SetSigma(2, "1e400");
  ASSERT_EQ(plain.Run("a*x+b"), RunOutcome::Completed);
  for (RunBench* b : {&unused, &sigma}) {
    EXPECT_EQ(b->Run("a*x+b"), RunOutcome::Completed);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(b->ui.messages.empty()) << b->ui.messages.front();
    EXPECT_EQ(b->state.FitParams, plain.state.FitParams);
  }
}

TEST(ApproximationRunTest, UpperCaseXFitsTheSame) {
  RunBench lower, upper;
  FillTable(lower.table, kLine);
  FillTable(upper.table, kLine);
  lower.Run("a*x+b");
  upper.Run("a*X+b");
  // The capital X is taken as the variable, not as a third parameter, yet the memo repeats the
  // formula as it was typed.
  EXPECT_EQ(upper.state.FitParams, lower.state.FitParams);
  EXPECT_TRUE(Contains(upper.ui.memo, "Function: a*X+b"));
  EXPECT_TRUE(Contains(upper.ui.memo, "b =  1.14999898989299E+0000"));
}

TEST(ApproximationRunTest, ConstantSumKeepsTheStartValuesFor14Iterations) {
  RunBench b;
  FillTable(b.table, kLine);
  // This criterion makes the sum constant, so no trial point is better than the start and the
  // parameters stay at 2.5 and -3. The search then has to end by its exactness alone, here after
  // 14 iterations and 57 calls.
  b.settings.CriterionIndex = 255;
  // Both flags are needed for the entered values to be used without a question; with CustomParams
  // alone the run asks first.
  b.settings.CustomParams = true;
  b.settings.StartValuesEntered = true;
  b.state.CustomStartValues[0] = 2.5L;
  b.state.CustomStartValues[1] = -3.0L;
  EXPECT_EQ(b.Run("a*x+b"), RunOutcome::Completed);
  EXPECT_TRUE(Contains(b.ui.memo, "    Iterations = 14"));
  EXPECT_TRUE(Contains(b.ui.memo, "a =  2.50000000000000E+0000"));
  EXPECT_TRUE(Contains(b.ui.memo, "b = -3.00000000000000E+0000"));
  EXPECT_TRUE(Contains(b.ui.memo, "    Uses function \"Sum\" =  5.70000000000000E+0001"));
}

// An exactness of 0 (a stored setting the dialog would not admit) never ends a search by its
// norm: every search of the run ends at the limit of 200 iterations, at the same parameters.
TEST(ApproximationRunTest, ZeroExactnessEndsTheSearchesAtTheIterationLimit) {
  RunBench b;
  FillTable(b.table, kLine);
  b.settings.Exectness = 0.0L;
  EXPECT_EQ(b.Run("a*x+b"), RunOutcome::Completed);
  EXPECT_EQ(b.state.IterationCount, 200);
  EXPECT_TRUE(Contains(b.ui.memo, "    Iterations = 200"));
  EXPECT_TRUE(Contains(b.ui.memo, "    Uses function \"Sum\" =  9.15000000000000E+0002"));
  // These are the same digits that the default exactness reaches after 23 iterations and 207
  // calls. The further iterations, up to 200, cost 708 more calls and change nothing that is
  // printed.
  EXPECT_TRUE(Contains(b.ui.memo, "a =  1.94000032002441E+0000"));
  EXPECT_TRUE(Contains(b.ui.memo, "b =  1.14999898989299E+0000"));
}

TEST(ApproximationRunTest, NormalisationAddsOneCallOnTheSamePath) {
  RunBench plain, normalised;
  for (RunBench* b : {&plain, &normalised}) {
    FillTable(b->table, kLine);
    b->settings.CriterionIndex = 255;  // a constant sum: the same path with and without
  }
  normalised.settings.MSumFlag = 1;
  plain.Run("a*x+b");
  normalised.Run("a*x+b");
  // Normalisation needs one value of Sum ahead of the search, so the count goes from 57 to 58. The
  // equal parameters show that the extra call does not disturb the path.
  EXPECT_EQ(normalised.state.SumCallCount, plain.state.SumCallCount + 1.0);
  EXPECT_EQ(normalised.state.FitParams, plain.state.FitParams);
  EXPECT_TRUE(Contains(normalised.ui.memo, "    Uses function \"Sum\" =  5.80000000000000E+0001"));
}

TEST(ApproximationRunTest, NormalisationScalesButStillFits) {
  RunBench b;
  FillTable(b.table, kLine);
  b.settings.MSumFlag = 1;
  EXPECT_EQ(b.Run("a*x+b"), RunOutcome::Completed);
  EXPECT_NEAR(b.state.FitParams[0], 1.94L, 1e-5L);
  EXPECT_NEAR(b.state.FitParams[1], 1.15L, 1e-5L);
  // Only the first digits of the start value are compared, since scaling the sum may change where
  // the search for it stops.
  EXPECT_EQ(b.ui.memo[4].substr(0, 8), "a = 2.32");
}

TEST(ApproximationRunTest, CustomValuesUnenteredAskFirst) {
  RunBench declined;
  FillTable(declined.table, kLine);
  declined.settings.CustomParams = true;
  declined.ui.answerOk = false;
  EXPECT_EQ(declined.Run("a*x+b"), RunOutcome::Declined);
  EXPECT_EQ(declined.ui.questions, Lines{"Attention! Starting values not entered. Do you want to "
                                         "proceed with standart values?"});
  // The memo holds the empty line, the waiting line and the start time. Declining ends the run
  // before the "Start Values:" heading is written.
  EXPECT_EQ(declined.ui.memo.size(), 3u);
  EXPECT_EQ(declined.ui.statuses.back(), "Preparing for calculation starting values...");

  RunBench accepted;
  FillTable(accepted.table, kLine);
  accepted.settings.CustomParams = true;
  EXPECT_EQ(accepted.Run("a*x+b"), RunOutcome::Completed);
  EXPECT_EQ(accepted.ui.questions.size(), 1u);
  // After the question is accepted, both parameters start at 1. The start value 2.3233 that a run
  // without custom values finds for a is not used.
  EXPECT_EQ(accepted.ui.memo[4], "a = 1");
  EXPECT_EQ(accepted.ui.memo[5], "b = 1");
}

TEST(ApproximationRunTest, ZeroStartingValueGetsAStep) {
  RunBench b;
  FillTable(b.table, kLine);
  b.settings.CustomParams = true;
  b.settings.StartValuesEntered = true;
  // A search whose step stayed zero at a zero starting value could never leave it. Reaching 1.94
  // and 1.15 shows that both parameters were moved.
  b.state.CustomStartValues[0] = 0.0L;
  b.state.CustomStartValues[1] = 0.0L;
  EXPECT_EQ(b.Run("a*x+b"), RunOutcome::Completed);
  EXPECT_TRUE(b.ui.questions.empty());
  EXPECT_NEAR(b.state.FitParams[0], 1.94L, 1e-5L);
  EXPECT_NEAR(b.state.FitParams[1], 1.15L, 1e-5L);
}

TEST(ApproximationRunTest, FormulaWithoutXFitsEveryName) {
  RunBench b;
  FillTable(b.table, kLine);
  EXPECT_EQ(b.Run("a+b*2"), RunOutcome::Completed);
  EXPECT_EQ(b.state.FitParamCount, 2);
  EXPECT_TRUE(Contains(b.ui.memo, "Function: a+b*2"));
  const long double mean = (3.1L + 4.9L + 7.2L + 8.8L) / 4;
  // Without x the formula is a constant, best at the mean of the y values, 24 / 4 = 6. Many pairs
  // of a and b give that, so only a + 2b can be checked, not either parameter alone.
  EXPECT_NEAR(b.state.FitParams[0] + 2 * b.state.FitParams[1], mean, 1e-5L);
}

TEST(ApproximationRunTest, SeparatorShowsInTheGeneralFormatOnly) {
  RunBench b;
  FillTable(b.table, kLine);
  // The separator affects numbers such as the start values and the minimum in the statuses.
  // Results in exponent form keep their point, as the last memo line shows.
  b.ui.separator = ',';
  b.Run("a*x+b");
  EXPECT_EQ(b.ui.memo[4], "a = 2,32333330999609");
  EXPECT_TRUE(Contains(b.ui.statuses, "MinOfFunction:0,963666666659265"));
  EXPECT_EQ(b.ui.memo.back(), "b =  1.14999898989299E+0000");
}

TEST(ApproximationRunTest, TwoRunsAppendTwoReports) {
  RunBench b;
  FillTable(b.table, kLine);
  b.Run("a*x+b");
  const Lines first = b.ui.memo;
  b.Run("a*x+b");
  ASSERT_EQ(b.ui.memo.size(), 2 * first.size());
  // The bench's clock moves on three seconds between readings. The first run reads 10:00:00 and
  // 10:00:03, so the second starts at 10:00:06, two lines after the first report ends.
  EXPECT_EQ(b.ui.memo[first.size() + 2], "TimeStart=10:00:06");
  EXPECT_EQ(b.ui.memo.back(), first.back());
}

// The variant of a faults where the search starts (x = 0 in the data), the variant of b where
// it is tested (0/0): both get 1, and the fit itself probes points where a/(x-b) divides by
// zero. None of this ends the run.
TEST(ApproximationRunTest, FaultsOfVariantsAndTrialPointsDoNotEndTheRun) {
  RunBench b;
  // The points lie on 2/(x-0.5): x = 0 gives -4 and x = 3 gives 2 / 2.5 = 0.8. The fit should
  // therefore find a = 2 and b = 0.5 although both start values fall back to 1.
  FillTable(b.table, {{0, -4}, {2, 4.0 / 3}, {3, 0.8}, {4, 4.0 / 7}});
  EXPECT_EQ(b.Run("a/(x-b)"), RunOutcome::Completed);
  const Lines expectedStatuses = {"Analising function:a/(x-0)", "Minimize...", "Found Parameter:1",
                                  "Analising function:0/(x-b)", "Found Parameter:1"};
  ASSERT_GE(b.ui.statuses.size(), 7u);
  // The first two statuses, the waiting and preparing lines, are skipped. The five compared cover
  // both variants, which is why at least seven must exist.
  EXPECT_EQ(Lines(b.ui.statuses.begin() + 2, b.ui.statuses.begin() + 7), expectedStatuses);
  EXPECT_EQ(b.ui.memo[4], "a = 1");
  EXPECT_EQ(b.ui.memo[5], "b = 1");
  EXPECT_TRUE(Contains(b.ui.memo, "Calculation Accomplished"));
  EXPECT_NEAR(b.state.FitParams[0], 2.0L, 1e-4L);
  EXPECT_NEAR(b.state.FitParams[1], 0.5L, 1e-4L);
}

TEST(ApproximationRunTest, FaultAtTheFitsStartingPointEndsTheRun) {
  RunBench b;
  FillTable(b.table, kLine);
  b.settings.CustomParams = true;
  b.settings.StartValuesEntered = true;
  // With a = 5 and no x above 4, the logarithm's argument is negative for the whole table. The
  // fault is met at the very first point of the fit, so there is no earlier good value to continue
  // from and the exception leaves Run. The function line is already in the memo by then, but the
  // closing sound has not been played.
  b.state.CustomStartValues[0] = 5.0L;
  EXPECT_THROW(b.Run("ln(x-a)"), FloatFault);
  EXPECT_EQ(b.ui.memo.back(), "Function: ln(x-a)");
  EXPECT_TRUE(b.ui.sounds.empty());
}

TEST(ApproximationRunTest, StopEndsEverySearchAndReportsIt) {
  RunBench b;
  FillTable(b.table, kLine);
  b.ui.stopAfterReports = 0;  // stop at the first progress report
  EXPECT_EQ(b.Run("a*x+b"), RunOutcome::Stopped);
  EXPECT_FALSE(Contains(b.ui.memo, "Calculation Accomplished"));
  EXPECT_TRUE(Contains(b.ui.memo, "Calculation Stopped"));
  EXPECT_TRUE(Contains(b.ui.statuses, "Calculation Stopped"));
  EXPECT_TRUE(Contains(b.ui.memo, "a = 1"));
  // The stop stays in force after the search in which it was asked for. The final fit ends after
  // its first call of Sum, and no second progress report is made, yet the usual closing lines and
  // sound still follow.
  EXPECT_TRUE(Contains(b.ui.memo, "    Uses function \"Sum\" =  1.00000000000000E+0000"));
  EXPECT_EQ(b.ui.sounds, Lines{"ok.wav"});
  EXPECT_EQ(b.ui.progress.size(), 1u);
}

TEST(ApproximationRunTest, StopInTheFitKeepsItsBestPoint) {
  RunBench b;
  std::vector<std::pair<double, double>> rows;
  // The points follow 3*sin(x+0.5)+0.4*x, since 0.1*i is 0.4*x when x = 0.25*i. Four parameters
  // over 40 rows keep the fit busy long enough to reach a third report.
  for (int i = 0; i < 40; ++i) rows.emplace_back(i * 0.25, 3 * std::sin(i * 0.25 + 0.5) + 0.1 * i);
  FillTable(b.table, rows);
  // Using entered start values skips the searches for them, so the three progress reports counted
  // below belong to the fit itself.
  b.settings.CustomParams = true;
  b.settings.StartValuesEntered = true;
  // The number is how many reports pass before the stop: 0 stops at the first, 2 at the third.
  b.ui.stopAfterReports = 2;
  EXPECT_EQ(b.Run("a*sin(b*x+c)+d*x"), RunOutcome::Stopped);
  ASSERT_EQ(b.ui.progress.size(), 3u);
  // Stopped at the third check, after 1 + 2 x 256 calls of Sum.
  EXPECT_EQ(b.state.SumCallCount, 513.0);
  // The second number of a report is the best sum found so far. A stopped run must keep that
  // point, so its minimum equals the last report, which is no worse than the first.
  EXPECT_EQ(b.state.FitMinimum, Real6(b.ui.progress.back().second));
  EXPECT_LE(b.ui.progress.back().second, b.ui.progress.front().second);
}

TEST(ApproximationRunTest, ProgressCountsTheCallsOfTheSearch) {
  RunBench b;
  FillTable(b.table, kLine);
  b.Run("a*x+b");
  ASSERT_FALSE(b.ui.progress.empty());
  // The fit's own checks: after its first call and after 257 calls of Sum.
  EXPECT_EQ(b.ui.progress.back().first, 1.0);
}

// Data at the ends of the Real6 range, where a parameter's best value lies beyond the range or
// at infinity: each run ends with the usual report, well inside a budget of calls that would
// stop a search that runs on.
TEST(ApproximationRunTest, MinimaBeyondTheReal6RangeEndWithTheReport) {
  struct Case {
    testing::Rows rows;
    const char* formula;
  };
  // For x/w the row with x = 0 says nothing about w, and the other needs 1/w = 1e-38, so w = 1e38.
  // The best value thus sits at the far end of the range rather than near the start.
  const testing::Rows tiny = {{0, 1e-39}, {1, 1e-38}};
  const testing::Rows tinyX = {{1e-38, 1}, {2e-38, 2}};
  const testing::Rows hugeX = {{1e37, 1}, {1e38, 2}};
  const Case cases[] = {
      {tiny, "x/w"},
      {tiny, "x/w+c"},
      {tiny, "a*x/w"},
      {tiny, "th(x/a)"},
      {tiny, "arsh(x/a)+b"},
      {tiny, "sqrt(x/a)"},
      {{{1, 1e-38}, {2, 3e-38}, {3, 2e-38}}, "arsh(x/a)+b"},
      {tinyX, "ln(a*x)"},
      {hugeX, "arsh(x/a)+b"},
      {hugeX, "sqrt(x/a)"},
  };
  for (const Case& c : cases) {
    RunBench b;
    FillTable(b.table, c.rows);
    b.ui.stopAfterReports = 8000;  // about two million calls of Sum in all
    // The parts are taken from the session and passed on directly, because Run gives no way here
    // to switch the diagram off first.
    RunParts parts = b.session.Parts(b.ui);
    parts.DrawsDiagram = false;  // the report is the point here, as on the command line
    EXPECT_EQ(UpDateDiagram(c.formula, parts).Outcome, RunOutcome::Completed) << c.formula;
    EXPECT_TRUE(Contains(b.ui.memo, "Calculation Accomplished")) << c.formula;
    EXPECT_TRUE(Contains(b.ui.memo, "Parameters:")) << c.formula;
    // Half the stopping budget, so a search that becomes much slower fails here before it would be
    // cut off and reported as stopped.
    EXPECT_LT(b.ui.progress.size(), 4000u) << c.formula;
  }
}

}  // namespace
}  // namespace orvelle::fit
