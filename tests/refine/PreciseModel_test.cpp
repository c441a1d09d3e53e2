/*
 * Tests the double-precision formula model against independent sources: the 6-byte evaluator for
 * values, central differences for derivatives, and hand-picked points for faults. A PreciseModel
 * is built from text, which fixes its parameters and their order, and is then evaluated with the
 * values passed in that same order. A point where the formula is undefined yields no value or a
 * false return, and the tests require this to agree with the other evaluator's faults.
 */
#include "refine/model/PreciseModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/FloatFault.h"
#include "common/Real6.h"
#include "formula/FormulaCheck.h"
#include "formula/FormulaEngine.h"
#include "EvaluatorFormulas.h"

namespace orvelle::refine {
namespace {

// Parameter values and abscissas that a Real6 holds exactly, so that both evaluators see the
// same numbers.
constexpr std::array<double, 3> kParameters = {1.5, 0.75, -2.0};
constexpr std::array<double, 5> kAbscissas = {0.5, 1.25, 3.0, -2.0, 0.0};

// Every standard function, each operator, unary minus, signed powers and the faults.
const std::vector<const char*> kFormulas = testing::EvaluatorFormulas({
    "a/(x-b)",
    "-a*x+b",
    "2^3^2*a-(x-b)^2",
    "ln(b-x)+c",
    "sqrt(x-a)",
    "a*(b+c*(x-(a/b)))",
});

// The 6-byte evaluator's value at x, or nothing where it raises a fault.
std::optional<long double> Real6Value(formula::FormulaEngine& engine, const std::string& text,
                                      double x) {
  // Compiling fills the parameter table, so it has to come before the slots are set, and the slots
  // before the evaluation. It is outside the try block, so only faults of the evaluation count as
  // a missing value.
  engine.DiscoveryCompile(text);
  int k = 0;
  // Slots are numbered from 1. k advances only on names other than the variable, so parameters
  // receive their values in slot order, which has to match the order of the model's parameters for
  // the comparison to make sense.
  for (int slot = 1; slot <= engine.ParamTable.NameCount; ++slot) {
    engine.ParamTable.Slots[slot].value =
        Real6(formula::IsVariableName(engine.ParamTable.Slots[slot].name) ? x : kParameters[k++]);
  }
  try {
    return engine.EvaluateFormula(text);
  } catch (const FloatFault&) {
    return std::nullopt;
  }
}

TEST(PreciseModel, AgreesWithTheReal6EvaluatorToItsPrecision) {
  formula::FormulaEngine engine;
  for (const char* text : kFormulas) {
    PreciseModel model(text);
    const std::span<const double> p(kParameters.data(), model.ParameterCount());
    for (double x : kAbscissas) {
      const std::optional<long double> expected = Real6Value(engine, text, x);
      const std::optional<double> value = model.Value(x, p);
      SCOPED_TRACE(std::string(text) + " at x = " + std::to_string(x));
      // Both evaluators must fault at the same points; only then is there a pair of values to
      // compare.
      ASSERT_EQ(value.has_value(), expected.has_value());
      if (value) {
        // Relative for results above 1 in magnitude and absolute below, so that values near 0 are
        // not held to an impossible precision.
        EXPECT_NEAR(*value, *expected, 1e-9 * std::max(1.0L, std::fabs(*expected)));
      }
    }
  }
}

TEST(PreciseModel, DerivativesAgreeWithCentralDifferences) {
  for (const char* text : kFormulas) {
    PreciseModel model(text);
    const int n = model.ParameterCount();
    for (double x : kAbscissas) {
      std::array<double, kMaxParameters> gradient{};
      double value;
      std::vector<double> p(kParameters.begin(), kParameters.begin() + n);
      if (!model.ValueAndGradient(x, p, value, std::span<double>(gradient.data(), n))) continue;
      EXPECT_EQ(value, *model.Value(x, p)) << text;
      for (int k = 0; k < n; ++k) {
        // The step grows with the parameter: 1e-6 for 0.75, 2e-6 for -2.
        const double h = 1e-6 * std::max(1.0, std::fabs(p[k]));
        std::vector<double> up = p, down = p;
        up[k] += h;
        down[k] -= h;
        const std::optional<double> above = model.Value(x, up), below = model.Value(x, down);
        // A shifted parameter can leave the formula's domain although the point itself is inside,
        // and then there is no difference to compare with.
        if (!above || !below) continue;
        const double difference = (*above - *below) / (2 * h);
        EXPECT_NEAR(gradient[k], difference, 1e-6 * std::max(1.0, std::fabs(difference)))
            << text << " at x = " << x << ", parameter " << model.ParameterNames()[k];
      }
    }
  }
}

TEST(PreciseModel, FaultsAreFailedPointsNotExceptions) {
  struct Case {
    const char* text;
    double x;
    bool hasValue;  // only the derivative fails
  };
  // All cases use a = 2. So ln sees -1, exp sees 2000 and overflows, and arch sees 0.5, below its
  // domain. The last root sees exactly 0: its value exists, but its slope there is infinite.
  const Case cases[] = {
      {"ln(x-a)", 1.0, false},   {"a/(x-1)", 1.0, false},     {"sqrt(x-a)", 0.0, false},
      {"(x-1)^a", 1.0, false},   {"exp(a*x)", 1000.0, false}, {"arch(x*a)", 0.25, false},
      {"arth(x)*a", 1.0, false}, {"ctg(x*a)", 0.0, false},    {"sqrt(x-a)", 2.0, true},
  };
  for (const Case& c : cases) {
    PreciseModel model(c.text);
    const std::vector<double> p = {2.0};
    std::array<double, 1> gradient{};
    double value;
    EXPECT_EQ(model.Value(c.x, p).has_value(), c.hasValue) << c.text << " at " << c.x;
    EXPECT_FALSE(model.ValueAndGradient(c.x, p, value, gradient)) << c.text << " at " << c.x;
  }
  // At the edge of the root's domain the derivative exists where the argument does not move.
  PreciseModel edge("sqrt(x*a)");
  std::array<double, 1> gradient{};
  double value;
  ASSERT_TRUE(edge.ValueAndGradient(0.0, std::vector<double>{2.0}, value, gradient));
  // The argument x*a has the derivative x = 0 with respect to a, so the result must be 0 and not
  // the product of 0 and an infinite slope.
  EXPECT_EQ(gradient[0], 0.0);
}

TEST(PreciseModel, NumbersKeepTheirDoubleValue) {
  PreciseModel model("0.1*x");
  EXPECT_EQ(*model.Value(3.0, {}), 0.1 * 3.0);
  // Shows that the constant did not pass through the 6-byte format, whose shorter mantissa rounds
  // 0.1 differently.
  EXPECT_NE(*model.Value(3.0, {}), static_cast<double>(Real6(0.1L)) * 3.0);
}

TEST(PreciseModel, ParametersAreTheNamesButXInOrderOfAppearance) {
  EXPECT_EQ(PreciseModel("b*X+a").ParameterNames(), (std::vector<std::string>{"b", "a"}));
  // Names differing only in case are one parameter, listed with the spelling that appears first.
  EXPECT_EQ(PreciseModel("A*x+a").ParameterNames(), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(PreciseModel("a*x").HasVariable());
  EXPECT_FALSE(PreciseModel("a+b").HasVariable());
  EXPECT_THROW(PreciseModel("a*"), formula::FormulaRefused);
}

}  // namespace
}  // namespace orvelle::refine
