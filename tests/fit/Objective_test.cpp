#include "fit/Objective.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/FloatFault.h"
#include "fit/Criterion.h"
#include "fit/FitFixture.h"

namespace orvelle::fit {
namespace {

using testing::FillTable;

// An objective over the formula's parameters as the run numbers them (every name but x).
class ObjectiveTest : public ::testing::Test {
 protected:
  Objective& Bind(const std::string& formula, const std::vector<std::pair<double, double>>& rows) {
    FillTable(table, rows);
    table.StringGridToVals();
    state.FormulaText = formula;
    engine.DiscoveryCompile(formula);
    params = formula::NumberParameters(engine.ParamTable);
    objective = std::make_unique<Objective>(engine, state, settings, table, params);
    return *objective;
  }

  formula::FormulaEngine engine;
  data::DataTable table;
  CalcSettings settings;
  FitState state;
  formula::ParamNumbering params;
  std::unique_ptr<Objective> objective;
};

TEST_F(ObjectiveTest, EachCriterionOfOneDeviation) {
  // y = 3 where the model a*x is 1: d = -2; the fourth is the Real6 of the root of 2.
  const long double expected[] = {4, 2, 16, 0x1.6a09e667f4p+0L, 64, 256, 1024};
  Objective& o = Bind("a*x", {{1, 3}});
  const Real6 p[] = {1.0L};
  for (int k = 0; k < kCriterionCount; ++k) {
    settings.CriterionIndex = static_cast<std::uint8_t>(k);
    state.SumNorm = 100.0L;
    EXPECT_EQ(o.Sum(p), expected[k]) << "criterion " << k;
  }
}

TEST_F(ObjectiveTest, DataOnTheCurveGiveZeroUnderEveryCriterion) {
  Objective& o = Bind("a*x+b", {{1, 3}, {2, 5}, {-4, -7}});
  const Real6 p[] = {2.0L, 1.0L};
  for (int k = 0; k < kCriterionCount; ++k) {
    settings.CriterionIndex = static_cast<std::uint8_t>(k);
    EXPECT_EQ(o.Sum(p), 0.0L) << "criterion " << k;
  }
}

TEST_F(ObjectiveTest, UnknownCriterionSumsNothingButCountsTheCall) {
  Objective& o = Bind("a*x", {{1, 3}, {2, 9}});
  settings.CriterionIndex = 255;
  const Real6 p[] = {1.0L};
  EXPECT_EQ(o.Sum(p), 0.0L);
  EXPECT_EQ(o.Sum(p), 0.0L);
  EXPECT_EQ(state.SumCallCount, 2.0);
}

TEST_F(ObjectiveTest, NoPointsSumToZeroAndStillCount) {
  Objective& o = Bind("a*x", {});
  const Real6 p[] = {1.0L};
  EXPECT_EQ(o.Sum(p), 0.0L);
  EXPECT_EQ(state.SumCallCount, 1.0);
}

TEST_F(ObjectiveTest, NormalisationMakesTheStartingSumOneHundred) {
  // Deviations 5 and 5: a plain sum of 50.
  Objective& o = Bind("a*x", {{1, 6}, {2, 7}});
  const Real6 start[] = {1.0L};
  state.SumNorm = 100.0L;
  state.SumNorm = o.Sum(start);
  EXPECT_EQ(state.SumNorm, 50.0L);
  EXPECT_EQ(o.Sum(start), 100.0L);
  const Real6 better[] = {3.0L};  // deviations 3 and 1: plain sum 10
  EXPECT_EQ(o.Sum(better), Real6(20.0L));
}

TEST_F(ObjectiveTest, ZeroStartingSumMakesTheDivisorOneHundredth) {
  Objective& o = Bind("a*x", {{1, 1}, {2, 2}});
  const Real6 start[] = {1.0L};
  state.SumNorm = 100.0L;
  state.SumNorm = o.Sum(start);
  EXPECT_EQ(state.SumNorm, 0.0L);
  const Real6 off[] = {2.0L};  // plain sum 1 + 4
  EXPECT_EQ(o.Sum(off), 500.0L);
  EXPECT_EQ(state.SumNorm, 1.0L);
}

TEST_F(ObjectiveTest, UpperCaseXIsTheVariable) {
  Objective& o = Bind("a*X+b", {{1, 3}, {2, 5}});
  const Real6 p[] = {2.0L, 1.0L};
  EXPECT_EQ(o.ModelValue(p, 10.0L), 21.0L);
  EXPECT_EQ(params.Count, 2);
}

TEST_F(ObjectiveTest, FormulaWithoutXSetsEveryName) {
  Objective& o = Bind("a+b*2", {{1, 3}, {2, 5}});
  const Real6 p[] = {1.0L, 4.0L};
  EXPECT_EQ(o.ModelValue(p, 10.0L), 9.0L);
}

TEST_F(ObjectiveTest, FitSTakesTheRootBeforeTheDivision) {
  // Deviations 3, 0 and 4 from a*x with a = 1.
  Objective& o = Bind("a*x", {{1, 4}, {2, 2}, {3, 7}});
  state.FitParams[0] = 1.0L;
  EXPECT_EQ(o.FitS(), 2.5L);
}

TEST_F(ObjectiveTest, FitSIsZeroOnTheCurve) {
  Objective& o = Bind("a*x+b", {{1, 3}, {2, 5}});
  state.FitParams[0] = 2.0L;
  state.FitParams[1] = 1.0L;
  EXPECT_EQ(o.FitS(), 0.0L);
  EXPECT_EQ(o.FittedFunction(4.0L), 9.0L);
}

TEST_F(ObjectiveTest, FitSOfOnePointFaults) {
  Objective& o = Bind("a*x", {{1, 4}});
  state.FitParams[0] = 1.0L;
  EXPECT_THROW(o.FitS(), FloatFault);
}

TEST_F(ObjectiveTest, FaultedCallsAreCounted) {
  Objective& o = Bind("ln(x-a)", {{1, 4}, {2, 5}});
  const Real6 p[] = {5.0L};
  EXPECT_THROW(o.Sum(p), FloatFault);
  EXPECT_EQ(state.SumCallCount, 1.0);
}

}  // namespace
}  // namespace orvelle::fit
