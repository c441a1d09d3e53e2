/*
 * Checks fits whose parameters are bounded or held fixed, from the whole solution down to the
 * mapping of single coordinates. Most tests pass a formula, data and parameter specifications to
 * Solve and read the estimates, errors, limits and report lines of the summary. The expected
 * figures come from an independent solver, or from a second fit that must agree, such as the same
 * formula with the fixed number written in. The last two tests leave Solve out and drive
 * BoundTransform, ParameterMap and BoundedRange directly, since they keep trial values inside the
 * bounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ReferenceProblems.h"
#include "refine/Solve.h"
#include "refine/global/ConstrainedPlan.h"
#include "refine/model/BoundTransform.h"
#include "refine/model/ParameterMap.h"

namespace orvelle::refine {
namespace {

// Stands for an open side in a BoundTransform. In a ParameterSpec an open side is an empty
// optional instead, and an infinite lower bound is refused.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A decay on a small negative offset, y = 3 exp(-0.4 x) - 0.08 with a fixed ripple: its free fit
// puts the offset c below 0.
data::Dataset DecayData() {
  data::Dataset data;
  // 25 points, x from 0 to 12. The ripple is a fixed sine rather than random noise, so the
  // reference figures stay valid; they and the degrees of freedom expected below depend on these
  // points.
  for (int i = 0; i <= 24; ++i) {
    const double x = 0.5 * i;
    data.Add(x, 3 * std::exp(-0.4 * x) - 0.08 + 0.01 * std::sin(3.1 * i), true);
  }
  return data;
}

data::Dataset DataOf(const testing::ReferenceProblem& problem) {
  data::Dataset data;
  // Y must be at least as long as X, whose length sets the count.
  for (std::size_t i = 0; i < problem.X.size(); ++i) data.Add(problem.X[i], problem.Y[i], true);
  return data;
}

// An empty optional leaves that side open. The order of the two bounds is not checked here, so a
// test can also build bounds that Solve must refuse.
ParameterSpec Bounded(const char* name, double start, std::optional<double> low,
                      std::optional<double> high) {
  ParameterSpec p{name, start};
  p.Lower = low;
  p.Upper = high;
  return p;
}

// The value held takes the place of the start, so a fixed parameter needs no member of its own for
// it.
ParameterSpec Fixed(const char* name, double value) {
  ParameterSpec p{name, value};
  p.Fixed = true;
  return p;
}

FitOptions Options(bool global) {
  FitOptions options;
  options.SearchGlobally = global;
  return options;
}

// Estimates to 6 digits or more (a bound to the bit), standard errors to 4.
void ExpectAgreement(const FitSummary& s, const std::vector<double>& values,
                     const std::vector<double>& errors, const std::string& label) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller has to
  // check sizes again before it indexes.
  ASSERT_TRUE(s.Refined.Statistics) << label;
  const FitStatistics& statistics = *s.Refined.Statistics;
  const std::vector<double>& p = s.Refined.Result.Parameters;
  ASSERT_EQ(p.size(), values.size()) << label;
  for (std::size_t k = 0; k < values.size(); ++k) {
    // The small absolute term matters for an expected 0, where the relative tolerance vanishes.
    EXPECT_NEAR(p[k], values[k], 1e-6 * std::fabs(values[k]) + 1e-15) << label << " " << k;
    // An expected error of 0 marks a fixed parameter, which must carry no standard error at all
    // rather than a zero one.
    if (errors[k] == 0) {
      EXPECT_TRUE(statistics.Errors[k].Fixed) << label << " " << k;
      EXPECT_FALSE(statistics.Errors[k].StdError) << label << " " << k;
      continue;
    }
    ASSERT_TRUE(statistics.Errors[k].StdError) << label << " " << k;
    EXPECT_NEAR(*statistics.Errors[k].StdError, errors[k], 1e-4 * errors[k]) << label << " " << k;
  }
}

// The reference figures are SciPy's least_squares (method "trf", its bounded trust region), with
// the errors from its Jacobian at the end, s^2 (J^T J)^-1 over the free parameters.
TEST(Constraints, AgreeWithAnIndependentBoundedTrustRegion) {
  const testing::ReferenceProblem& mgh09 = testing::NistProblem("MGH09");
  const testing::ReferenceProblem& rat42 = testing::NistProblem("Rat42");
  struct Case {
    const char* label;
    FitProblem problem;
    std::vector<double> values, errors;  // an error 0: fixed
    std::vector<BoundSide> atBound;
  };
  const BoundSide none = BoundSide::None;
  // In the first row the bound is active because the free fit, whose figures stand in the second
  // row, puts c at about -0.0806, below 0. The other estimates then shift: k goes from 0.400 to
  // 0.437. A parameter at its bound still has a standard error, unlike a fixed one.
  const Case cases[] = {
      {"offset at its lower bound 0",
       {"a*exp(-k*x)+c", DecayData(), {{"a", 1}, {"k", 1}, Bounded("c", 1, 0, {})}},
       {2.962979394556000, 4.373170742731591e-01, 0},
       {3.569770e-02, 1.175482e-02, 1.663120e-02},
       {none, none, BoundSide::Lower}},
      {"a bound that is not active",
       {"a*exp(-k*x)+c", DecayData(), {{"a", 1}, Bounded("k", 1, 0, 10), {"c", 1}}},
       {3.000362438208918, 3.997749475861063e-01, -8.056747895250067e-02},
       {4.248925e-03, 1.318437e-03, 2.198407e-03},
       {none, none, none}},
      {"a fixed baseline",
       {"a*exp(-k*x)+c", DecayData(), {{"a", 1}, {"k", 1}, Fixed("c", -0.08)}},
       {3.000122851916974, 4.000325844299858e-01, -0.08},
       {4.062116e-03, 8.451420e-04, 0},
       {none, none, none}},
      {"MGH09 with b4 held at its certified value",
       {mgh09.Formula,
        DataOf(mgh09),
        {{"b1", 25}, {"b2", 39}, {"b3", 41.5}, Fixed("b4", mgh09.Certified[3])}},
       {1.928069347541702e-01, 1.912823295517050e-01, 1.230565095783187e-01, mgh09.Certified[3]},
       {6.906255e-03, 2.723116e-02, 6.789441e-02, 0},
       {none, none, none, none}},
      {"Rat42 in two-sided bounds, one active",
       {rat42.Formula,
        DataOf(rat42),
        {Bounded("b1", 60, 0, 70), {"b2", 1}, Bounded("b3", 0.05, 0, 0.1)}},
       {70, 2.679305816302446, 7.170637947916730e-02},
       {1.779645, 1.132532e-01, 4.355457e-03},
       {BoundSide::Upper, none, none}},
  };
  for (const Case& c : cases) {
    // The local and the global route must end at the same estimates, so both are held to the same
    // figures.
    for (const bool global : {false, true}) {
      const std::string label = std::string(c.label) + (global ? ", global" : ", local");
      const FitSummary s = Solve(c.problem, Options(global));
      EXPECT_EQ(s.Refined.Result.Status, RefineStatus::Converged) << label;
      ExpectAgreement(s, c.values, c.errors, label);
      ASSERT_EQ(s.Refined.Limits.size(), c.values.size()) << label;
      for (std::size_t k = 0; k < c.values.size(); ++k) {
        EXPECT_EQ(s.Refined.Limits[k].AtBound, c.atBound[k]) << label << " " << k;
        if (c.atBound[k] != none) {
          // Compared exactly: an estimate reported at a bound has to be the bound itself, not a
          // value close to it.
          EXPECT_EQ(s.Refined.Result.Parameters[k], c.values[k]) << label;
        }
      }
    }
  }
}

TEST(Constraints, AFixedParameterIsTheFormulaWithTheNumberWrittenIn) {
  // 0.1 has no exact double: the value held is the one given, to the bit.
  const FitSummary held =
      Solve({"a*exp(-k*x)+c", DecayData(), {{"a", 1}, {"k", 1}, Fixed("c", 0.1)}}, Options(true));
  const FitSummary written =
      Solve({"a*exp(-k*x)+0.1", DecayData(), {{"a", 1}, {"k", 1}}}, Options(true));
  ASSERT_TRUE(held.Refined.Statistics && written.Refined.Statistics);
  const double c = held.Refined.Result.Parameters[2];
  EXPECT_EQ(std::bit_cast<std::uint64_t>(c), std::bit_cast<std::uint64_t>(0.1));
  // The two fits need not take identical steps, so the free parameters are compared within a
  // tolerance, unlike the held value.
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(held.Refined.Result.Parameters[k], written.Refined.Result.Parameters[k],
                1e-9 * std::fabs(written.Refined.Result.Parameters[k]));
    EXPECT_NEAR(*held.Refined.Statistics->Errors[k].StdError,
                *written.Refined.Statistics->Errors[k].StdError,
                1e-6 * *written.Refined.Statistics->Errors[k].StdError);
  }
  EXPECT_EQ(held.Refined.Statistics->Dof, written.Refined.Statistics->Dof);
  // Two parameters are free; the held c takes no degree of freedom.
  EXPECT_EQ(held.Refined.Statistics->Dof, 25 - 2);
  EXPECT_NEAR(held.Refined.Statistics->Correlation[0][1],
              written.Refined.Statistics->Correlation[0][1], 1e-6);
  // A held parameter has no variance: its covariance is 0, and its correlation with another
  // parameter is undefined, given as NaN. Readers of the matrix must expect that.
  EXPECT_TRUE(std::isnan(held.Refined.Statistics->Correlation[2][0]));
  EXPECT_EQ(held.Refined.Statistics->Covariance[2][2], 0);
  // The band leaves the held offset out: the same as the written-in formula's.
  FittedCurve heldCurve(held.Refined), writtenCurve(written.Refined);
  ASSERT_TRUE(heldCurve.HasBand());
  for (const double x : {0.0, 3.0, 11.0}) {
    const CurvePoint a = heldCurve.At(x), b = writtenCurve.At(x);
    ASSERT_TRUE(a.HalfWidth && b.HalfWidth);
    EXPECT_NEAR(*a.HalfWidth, *b.HalfWidth, 1e-6 * *b.HalfWidth) << x;
  }
}

// The three parameters cover a lower bound alone, an upper bound alone and both together. The free
// estimates, about 3.000, 0.400 and -0.081, lie well inside, so any difference would come from the
// handling of the bounds, including the way errors are carried back to the scale of the values.
TEST(Constraints, InactiveBoundsGiveTheFreeFitAndItsErrors) {
  const FitSummary free =
      Solve({"a*exp(-k*x)+c", DecayData(), {{"a", 1}, {"k", 1}, {"c", 1}}}, Options(false));
  const FitSummary bounded =
      Solve({"a*exp(-k*x)+c",
             DecayData(),
             {Bounded("a", 1, 0, {}), Bounded("k", 1, {}, 5), Bounded("c", 1, -1, 1)}},
            Options(false));
  ASSERT_TRUE(free.Refined.Statistics && bounded.Refined.Statistics);
  for (int k = 0; k < 3; ++k) {
    const double value = free.Refined.Result.Parameters[k];
    EXPECT_NEAR(bounded.Refined.Result.Parameters[k], value, 1e-9 * std::fabs(value)) << k;
    const double error = *free.Refined.Statistics->Errors[k].StdError;
    EXPECT_NEAR(*bounded.Refined.Statistics->Errors[k].StdError, error, 1e-6 * error) << k;
    EXPECT_EQ(bounded.Refined.Limits[k].AtBound, BoundSide::None) << k;
  }
  EXPECT_EQ(bounded.Refined.Statistics->Dof, free.Refined.Statistics->Dof);
}

TEST(Constraints, AStartOutsideItsBoundsIsMovedOntoTheNearerAndReported) {
  const FitSummary s = Solve(
      {"a*exp(-k*x)+c", DecayData(), {Bounded("a", 9, {}, 5), Bounded("k", -2, 0.1, 1), {"c", 1}}},
      Options(false));
  ASSERT_EQ(s.Refined.Limits.size(), 3u);
  EXPECT_EQ(s.Refined.Limits[0].StartMoved, BoundSide::Upper);
  EXPECT_EQ(s.Refined.Limits[1].StartMoved, BoundSide::Lower);
  EXPECT_EQ(s.Refined.Limits[2].StartMoved, BoundSide::None);
  EXPECT_EQ(s.Refined.Result.Status, RefineStatus::Converged);
  // The same k as in the free fit: moving the starts, a from 9 to 5 and k from -2 to 0.1, must not
  // change where the fit ends.
  EXPECT_NEAR(s.Refined.Result.Parameters[1], 3.997749475861063e-01, 1e-7);
  const auto has = [&](const std::string& line) {
    // Matches a whole line, leading spaces included, so a change of indentation in the report
    // fails here too.
    return std::find(s.ReportLines.begin(), s.ReportLines.end(), line) != s.ReportLines.end();
  };
  EXPECT_TRUE(has("    The start of a lay outside its bounds: moved onto the upper bound"));
  EXPECT_TRUE(has("    The start of k lay outside its bounds: moved onto the lower bound"));
  EXPECT_TRUE(has("    Bounds hold in the refinement only; the search before it ignores them"));
}

TEST(Constraints, TheReportMarksFixedAndAtBoundParameters) {
  // With both c and d free the data could not tell them apart; holding d at 0 leaves c as the only
  // offset, and its bound stops it at 0. Three parameters are free, a, k and c, and c counts
  // although it ends on its bound, so N - p is 25 - 3 = 22.
  const FitSummary s = Solve(
      {"a*exp(-k*x)+c+d", DecayData(), {{"a", 1}, {"k", 1}, Bounded("c", 1, 0, {}), Fixed("d", 0)}},
      Options(false));
  const std::vector<std::string>& lines = s.ReportLines;
  // The checks below index the second line and the last three.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 2], "d =  0.00000000000000E+0000  fixed");
  EXPECT_EQ(lines.back(), "    A standard error at a bound assumes that the bound is not active");
  const std::string& c = lines[lines.size() - 3];
  // rfind from position 0 can match only at the start, so this tests the beginning of the line;
  // the check after it tests the end.
  EXPECT_EQ(c.rfind("c =  0.00000000000000E+0000  \u00b1", 0), 0u) << c;
  EXPECT_EQ(c.substr(c.size() - std::strlen("  at lower bound")), "  at lower bound") << c;
  // N - p counts the free parameters.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      lines[1].substr(0, lines[1].find("N = ")) + "N = 25   N - p = 22"),
            lines.end());
}

TEST(Constraints, BoundsThatLeaveNoRoomFailTheRefinement) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Reversed bounds, equal bounds, an infinite lower bound and a NaN. A test that lower is less
  // than upper is false for each of them, whereas a test for lower greater than upper would let
  // the equal bounds and the NaN through.
  for (const ParameterSpec& k : {Bounded("k", 1, 2, 1), Bounded("k", 1, 1, 1),
                                 Bounded("k", 1, kInf, {}), Bounded("k", 1, nan, {})}) {
    const FitSummary s = Solve({"a*exp(-k*x)+c", DecayData(), {{"a", 1}, k, {"c", 1}}}, {});
    EXPECT_EQ(s.Refined.Result.Status, RefineStatus::Failed);
    EXPECT_EQ(s.Refined.Result.Reason, "the lower bound of k is not below its upper bound");
    // A refused problem hands back the starts unchanged.
    EXPECT_EQ(s.Refined.Result.Parameters, (std::vector<double>{1, 1, 1}));
  }
  // Held fixed, a parameter's bounds do not count.
  ParameterSpec c = Bounded("c", 0.1, 1, 0);
  // The bounds are reversed, 1 above 0, and the value 0.1 lies outside either order; neither may
  // stop the fit once the parameter is fixed.
  c.Fixed = true;
  EXPECT_EQ(Solve({"a*exp(-k*x)+c", DecayData(), {{"a", 1}, {"k", 1}, c}}, Options(false))
                .Refined.Result.Status,
            RefineStatus::Converged);
}

TEST(Constraints, AnUnconstrainedProblemHasNoLimits) {
  const FitSummary s =
      Solve({"a*exp(-k*x)+c", DecayData(), {{"a", 1}, {"k", 1}, {"c", 1}}}, Options(false));
  // Limits is either empty or has one entry for each parameter, as the tests above expect, so code
  // that indexes it has to allow for the empty case.
  EXPECT_TRUE(s.Refined.Limits.empty());
  for (const ParameterError& e : s.Refined.Statistics->Errors) EXPECT_FALSE(e.Fixed);
}

// Every coordinate a solver may try, however far out, is a value inside the bounds: every
// iterate of the local fit and the projected fits passes through this map.
TEST(Constraints, EveryCoordinateMapsInsideTheBounds) {
  const BoundTransform cases[] = {{0, kInf}, {-kInf, 2}, {-1, 1}, {1e6, 1e6 + 1e-3}, {-kInf, kInf}};
  const double far[] = {0, 1e-300, -1e-8, 0.5, -3, 1.5707963267948966, 7, -1e5, 1e150, -1e308};
  for (const BoundTransform& b : cases) {
    for (const double u : far) {
      const double v = b.ToValue(u);
      // A NaN would fail both comparisons, so extreme coordinates must still give a number.
      EXPECT_GE(v, b.Lower) << u;
      EXPECT_LE(v, b.Upper) << u;
      // Numerical slope against the analytic one, away from the flat ends.
      const double h = 1e-6 * std::max(1.0, std::fabs(u));
      // The range a thousandth wide near 1e6 is left out: doubles there are about 1.2e-10 apart,
      // which divided by 2h = 2e-6 is an error near 6e-5, above the tolerance. The unbounded case
      // stays in, its width being infinite.
      if (std::fabs(u) < 1e3 && b.Slope(u) != 0 && !(b.Upper - b.Lower < 1)) {
        EXPECT_NEAR((b.ToValue(u + h) - b.ToValue(u - h)) / (2 * h), b.Slope(u), 1e-5) << u;
      }
    }
    // Inside the bounds the coordinate of a value maps back onto it.
    for (const double v : {0.3, 1.0, 1e6 + 5e-4}) {
      // Some of these values lie outside some of the bounds, so they are clamped first: 0.3
      // becomes 1e6 in the narrow range, and 1e6 + 5e-4 becomes 1 in the range from -1 to 1.
      const double clamped = b.Clamp(v);
      EXPECT_NEAR(b.ToValue(b.ToCoordinate(clamped)), clamped, 1e-12 * (1 + std::fabs(v)));
    }
  }
  // Parameters 0 and 2 are free, and the bounds are listed in that order, not by parameter number.
  // The coordinates -50 and 40 therefore belong to the first and the third value, while the second
  // keeps its 2.
  const ParameterMap map({1, 2, 3}, {0, 2}, {{0, kInf}, {-1, 1}});
  const std::vector<double> full = map.ToFull(std::vector<double>{-50, 40});
  EXPECT_EQ(full[1], 2);  // held to the bit
  EXPECT_GE(full[0], 0);
  EXPECT_LE(std::fabs(full[2]), 1);
}

TEST(Constraints, TheSearchSamplesInsideTheBounds) {
  // The logarithmic range is given by the logarithms of its ends, so it plans magnitudes from 1e-3
  // to 1e3; the shift range is given by plain values, 25 wide. That width gives 30 to 55 above a
  // lower bound of 30, and -35 to -10 below an upper bound of -10.
  const SampleRange log{ParameterRole::Scale, std::log(1e-3), std::log(1e3), true};
  const SampleRange shift{ParameterRole::Shift, -5, 20, true};
  const struct {
    SampleRange planned;
    BoundTransform bounds;
    double low, high;  // the range of values sampled
  } cases[] = {
      {log, {0, kInf}, 1e-3, 1e3},  // positive magnitudes only
      {log, {2, 4}, 2, 4},          // both bounds are the range
      {log, {-kInf, 0}, -1e3, 0},   // negative values, evenly
      {shift, {0, kInf}, 0, 20},    // cut at the bound
      {shift, {30, kInf}, 30, 55},  // nothing left: one planned width from the bound
      {shift, {-kInf, -10}, -35, -10},
  };
  for (const auto& c : cases) {
    const SampleRange range = BoundedRange(c.planned, c.bounds);
    double lowest = kInf, highest = -kInf;
    for (int i = 0; i <= 64; ++i) {
      // ValueAt gives a coordinate, which ToValue turns into a value. The fraction is kept just
      // below 1, so the last sample can fall slightly short of the end.
      const double v = c.bounds.ToValue(range.ValueAt(std::min(i / 64.0, 1 - 1e-12)));
      EXPECT_GE(v, c.bounds.Lower);
      EXPECT_LE(v, c.bounds.Upper);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    // Staying inside the bounds is not enough: the samples must also reach both ends of the
    // expected range. The upper end gets extra room in proportion to the width, for the fraction
    // that stops short of 1.
    EXPECT_NEAR(lowest, c.low, 1e-6 * (1 + std::fabs(c.low)));
    EXPECT_NEAR(highest, c.high, 1e-6 * (1 + std::fabs(c.high)) + 1e-6 * (c.high - c.low));
  }
}

}  // namespace
}  // namespace orvelle::refine
