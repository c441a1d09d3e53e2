/*
 * Checks how the global search's sampling ranges are derived from a formula and the abscissas.
 * MeasureData reduces the points to lengths, PlanSampleRanges turns these and the formula's graph
 * into one range per parameter, and ValueAt maps a coordinate between 0 and 1 to a parameter
 * value, with CoordinateOf as its inverse.
 */
#include "refine/global/ParameterRoles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orvelle::refine {
namespace {

// x = 0, 1, ..., 10: the x range is 10, the smallest spacing 1.
const std::vector<double> kX = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

struct RoleCase {
  const char* formula;
  int parameter;
  ParameterRole role;
  double low, high;  // the smallest and largest magnitude, or the values at 0 and 1 for shifts
  bool bothSigns = true;
};

TEST(ParameterRoles, SampleRangesFollowWhereAParameterMeetsX) {
  const double pi = std::numbers::pi;
  const RoleCase cases[] = {
      {"a*exp(-b*x)", 1, ParameterRole::Scale, 1 / 40.0, pi},
      {"a*sin(b*x)", 1, ParameterRole::Scale, 1 / 40.0, pi},
      {"a*exp(-x/b)", 1, ParameterRole::Scale, 1 / pi, 40},
      {"a*exp(-sqr((x-b)/c))", 1, ParameterRole::Shift, -1, 11},
      {"a*exp(-sqr((x-b)/c))", 2, ParameterRole::Scale, 1 / pi, 40},
      {"a*exp(-sqr(x-b)/sqr(c))", 2, ParameterRole::Scale, 1 / pi, 40, false},
      {"a*exp(-b*sqr(x))", 1, ParameterRole::Scale, 1 / 1600.0, pi * pi},
      {"a/(x+b)", 1, ParameterRole::Shift, 1, -11},
      {"a*x^b", 1, ParameterRole::Other, 1e-3, 1e3},
      {"a*exp(b-c*x)", 1, ParameterRole::Other, 1e-3, 1e3},
      {"a*exp(b-c*x)", 2, ParameterRole::Scale, 1 / 40.0, pi},
      {"b*(x+1)^3", 0, ParameterRole::Scale, 1 / 64000.0, pi * pi * pi},
      // An amplitude of a term in x scales no length.
      {"a*(1-exp(-b*x))", 0, ParameterRole::Other, 1e-3, 1e3},
      {"a/exp(x)", 0, ParameterRole::Other, 1e-3, 1e3},
  };
  for (const RoleCase& c : cases) {
    const std::vector<SampleRange> ranges =
        PlanSampleRanges(FormulaGraph::FromText(c.formula), MeasureData(kX));
    const SampleRange& range = ranges[c.parameter];
    EXPECT_EQ(range.Role, c.role) << c.formula << " " << c.parameter;
    EXPECT_EQ(range.BothSigns, c.bothSigns) << c.formula;
    // Two-signed ranges keep the positive half above 0.5, starting there with the smallest
    // magnitude; the others start at 0.
    const bool linear = c.role == ParameterRole::Shift || !c.bothSigns;
    // The tolerance scales with the expected value, so a case whose limit is 0 would demand an
    // exact match.
    EXPECT_NEAR(range.ValueAt(linear ? 0 : 0.5), c.low, 1e-9 * std::fabs(c.low)) << c.formula;
    EXPECT_NEAR(range.ValueAt(1 - 1e-12), c.high, 1e-6 * std::fabs(c.high)) << c.formula;
  }
}

TEST(ParameterRoles, LogScalesCoverBothSignsAndInvert) {
  const SampleRange range{ParameterRole::Scale, std::log(0.01), std::log(100.0)};
  EXPECT_LT(range.ValueAt(0.1), 0);
  EXPECT_GT(range.ValueAt(0.9), 0);
  EXPECT_NEAR(range.ValueAt(0.25), -1, 1e-12);  // halfway in log between 100 and 0.01
  for (double u : {0.05, 0.3, 0.62, 0.99}) {
    EXPECT_NEAR(range.CoordinateOf(range.ValueAt(u)), u, 1e-12) << u;
  }
  // Values beyond the range's upper limit of 100 map to the end of the coordinate interval.
  EXPECT_EQ(range.CoordinateOf(1e9), 1);
}

TEST(ParameterRoles, DataLengthsIgnoreRepeatedAbscissas) {
  // The distinct abscissas are 1, 2.5 and 5 with gaps 1.5 and 2.5; counting the repeats would give
  // a spacing of 0.
  const DataLengths lengths = MeasureData(std::vector<double>{5, 1, 1, 2.5, 5});
  EXPECT_EQ(lengths.XMin, 1);
  EXPECT_EQ(lengths.XMax, 5);
  EXPECT_EQ(lengths.Range, 4);
  EXPECT_EQ(lengths.Spacing, 1.5);
  EXPECT_EQ(MeasureData(std::vector<double>{3, 3}).Spacing, 3);
}

}  // namespace
}  // namespace orvelle::refine
