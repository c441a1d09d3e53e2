#include "fit/Objective.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "RandomFormula.h"
#include "common/FloatFault.h"
#include "fit/Criterion.h"
#include "fit/FitFixture.h"
#include "formula/internal/ReductionEvaluator.h"
#include "support/ValueOrFault.h"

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
    objective = std::make_unique<Objective>(engine, state, settings,
                                            table.Points().First(table.PointCount()), params);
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

// Faults at different points of different columns: the first fault in point order is raised, and
// x is left at the point that raised it.
TEST_F(ObjectiveTest, FirstFaultInPointOrder) {
  struct Case {
    const char* formula;
    std::uint8_t criterion;
    FaultKind fault;
    long double xAfter;
  };
  const Case cases[] = {
      // The root faults at x = 3, before the division's column faults at x = 4.
      {"a/(x-4)+sqrt(2.5-x)", 0, FaultKind::InvalidOperation, 3},
      {"sqrt(4.5-x)+a/(x-2)", 0, FaultKind::DivisionByZero, 2},
      // The partial sum overflows at the first point, before any evaluation faults.
      {"exp(20*x)+a/(x-4)", 6, FaultKind::Overflow, 1},
      {"exp(a*18*x)+ln(x-3.5)", 6, FaultKind::InvalidOperation, 1},
  };
  for (const Case& c : cases) {
    Objective& o = Bind(c.formula, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    settings.CriterionIndex = c.criterion;
    const Real6 p[] = {1.0L};
    try {
      o.Sum(p);
      ADD_FAILURE() << c.formula << " did not fault";
    } catch (const FloatFault& fault) {
      EXPECT_EQ(fault.Kind(), c.fault) << c.formula;
    }
    const int xSlot = params.VariableSlot;
    EXPECT_EQ(static_cast<long double>(engine.ParamTable.Slots[xSlot].value), c.xAfter)
        << c.formula;
  }
}

// Sum against the objective's definition computed point by point on the evaluator's reduction:
// the same value or the same first fault, under every criterion and normalisation, from
// parameters that fault at some points and not at others, one parameter changing at a time.
TEST_F(ObjectiveTest, SumMatchesPointByPointReduction) {
  const char* formulas[] = {"a*exp(-b*x)*sin(c*x)",   "a*sqr(x)+b*x+c",   "ln(x-a)*b+c/(x-b)",
                            "sqrt(a-x)+b*arctg(c*x)", "a/(1+exp(b-c*x))", "a*cos(b*x)+c"};
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> spread(-3.0, 3.0);
  std::vector<std::pair<double, double>> rows;
  for (int i = 0; i < 40; ++i) rows.emplace_back(0.1 * i - 1, spread(rng));
  int values = 0;
  int faults = 0;
  for (const char* text : formulas) {
    Objective& o = Bind(text, rows);
    const int xSlot = params.VariableSlot;
    const data::PointArray& points = table.Points();
    std::array<Real6, 3> p{};
    for (Real6& v : p) v = spread(rng);
    for (int call = 0; call < 300; ++call) {
      settings.CriterionIndex = static_cast<std::uint8_t>(rng() % 7);
      const long double norm = (rng() % 3 == 0) ? 100.0L : std::fabs(spread(rng)) * (rng() % 2);
      p[rng() % 3] = spread(rng);
      const auto reference = [&]() -> long double {
        const long double divisor = (norm == 0 ? 1.0L : norm) * 0.01L;
        long double s = 0;
        for (int i = 1; i <= table.PointCount(); ++i) {
          engine.ParamTable.Slots[xSlot].value = points[i].x;
          for (int k = 0; k < params.Count; ++k) {
            engine.ParamTable.Slots[params.Slots[k]].value = p[k];
          }
          const long double d =
              formula::reference::EvaluateFormulaByReduction(engine, text) - points[i].y;
          const long double term = CriterionTerm(settings.CriterionIndex, d);
          s = RoundToReal6(s + (divisor != 1.0L ? term / divisor : term));
        }
        return s;
      };
      const auto expected = orvelle::testing::Catch(reference);
      const Real6 expectedX = engine.ParamTable.Slots[xSlot].value;
      state.SumNorm = norm;
      const auto actual = orvelle::testing::Catch([&] { return o.Sum(p.data()); });
      ASSERT_EQ(actual, expected) << text << " call " << call;
      ASSERT_EQ(engine.ParamTable.Slots[xSlot].value.RawBytes(), expectedX.RawBytes());
      (expected.fault ? faults : values) += 1;
    }
  }
  EXPECT_GT(values, 600);
  EXPECT_GT(faults, 200);
}

// Sums of one and two terms, where the rounding of the partial sums depends on every bit of the
// terms: the double shortcut of the partial sums must give the extended result every time.
TEST_F(ObjectiveTest, ShortSumsRoundAsInExtendedPrecision) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> spread(-3.0, 3.0);
  Objective& o = Bind("a*exp(b*x)", {{0.7, 1.3}, {-1.1, 0.4}});
  const data::PointArray& points = table.Points();
  for (int call = 0; call < 200000; ++call) {
    settings.CriterionIndex = static_cast<std::uint8_t>(rng() % 7);
    const long double norm = (call % 4 == 0) ? 100.0L : std::fabs(spread(rng));
    const Real6 p[] = {spread(rng), spread(rng) * 0.5};
    const long double divisor = norm * 0.01L;
    state.SumNorm = norm;
    const long double actual = o.Sum(p);
    // The reference: point by point on the reduction. The slots are a, b and x in this order.
    long double expected = 0;
    engine.ParamTable.Slots[1].value = p[0];
    engine.ParamTable.Slots[2].value = p[1];
    for (int i = 1; i <= 2; ++i) {
      engine.ParamTable.Slots[3].value = points[i].x;
      const long double d =
          formula::reference::EvaluateFormulaByReduction(engine, "a*exp(b*x)") - points[i].y;
      const long double term = CriterionTerm(settings.CriterionIndex, d);
      expected = RoundToReal6(expected + (divisor != 1.0L ? term / divisor : term));
    }
    ASSERT_EQ(actual, expected) << "call " << call;
  }
}

// Random formulas of every function and operator: Sum gives the point-by-point value, or the
// same first fault in point order, with x left where point by point leaves it.
TEST_F(ObjectiveTest, RandomFormulasSumAsPointByPoint) {
  std::mt19937 rng(9);
  std::vector<std::pair<double, double>> rows;
  for (int i = 0; i < 12; ++i) {
    rows.emplace_back(static_cast<double>(formula::testing::RandomValue(rng)),
                      static_cast<double>(formula::testing::RandomValue(rng)));
  }
  FillTable(table, rows);
  table.StringGridToVals();
  const data::PointArray& points = table.Points();
  int values = 0;
  int faults = 0;
  int laterFaults = 0;  // faults at a point after the first
  for (int n = 0; n < 1500; ++n) {
    const std::string text = formula::testing::RandomFormula(rng);
    formula::FormulaEngine fresh;
    try {
      fresh.DiscoveryCompile(text);
    } catch (const FloatFault&) {
      continue;
    }
    Objective& o = Bind(text, {});
    const int xSlot = params.VariableSlot;
    std::array<Real6, formula::MaxNames> p{};
    for (Real6& v : p) v = formula::testing::RandomValue(rng);
    for (int call = 0; call < 4; ++call) {
      settings.CriterionIndex = static_cast<std::uint8_t>(rng() % 7);
      if (call > 0) p[rng() % p.size()] = formula::testing::RandomValue(rng);
      int faultPoint = 0;
      const auto reference = [&]() -> long double {
        long double s = 0;
        for (int i = 1; i <= table.PointCount(); ++i) {
          faultPoint = i;
          if (xSlot != 0) engine.ParamTable.Slots[xSlot].value = points[i].x;
          for (int k = 0; k < params.Count; ++k) {
            engine.ParamTable.Slots[params.Slots[k]].value = p[k];
          }
          const long double d =
              formula::reference::EvaluateFormulaByReduction(engine, text) - points[i].y;
          s = RoundToReal6(s + CriterionTerm(settings.CriterionIndex, d));
        }
        return s;
      };
      const auto expected = orvelle::testing::Catch(reference);
      const Real6 expectedX = xSlot != 0 ? engine.ParamTable.Slots[xSlot].value : Real6();
      state.SumNorm = 100.0L;
      const auto actual = orvelle::testing::Catch([&] { return o.Sum(p.data()); });
      ASSERT_EQ(actual, expected) << text << " call " << call;
      if (xSlot != 0) {
        ASSERT_EQ(engine.ParamTable.Slots[xSlot].value.RawBytes(), expectedX.RawBytes()) << text;
      }
      (expected.fault ? faults : values) += 1;
      if (expected.fault && faultPoint > 1) ++laterFaults;
    }
  }
  EXPECT_GT(values, 800);
  EXPECT_GT(faults, 1000);
  EXPECT_GT(laterFaults, 200);
}

}  // namespace
}  // namespace orvelle::fit
