/*
 * Tests the split of a formula's parameters into those that enter linearly, which can be solved
 * for directly, and the rest, which have to be sampled. FindSeparableParameters decides from the
 * formula graph alone; ConfirmSeparable checks a proposed set on a model with data at one
 * parameter point. Being affine in each parameter alone is not enough: the set has to be affine
 * jointly.
 */
#include "refine/global/SeparableParameters.h"

#include <gtest/gtest.h>

#include "refine/model/FormulaGraph.h"
#include "refine/global/LocalFit.h"
#include "refine/model/ResidualModel.h"
#include "ModelConveniences.h"

namespace orvelle::refine {
namespace {

// Indices follow first appearance, not the alphabet: in 'b*x+a*b' index 0 is b, and in
// 'c+a*exp(-b*x)+d*exp(-e*x)' the set 0, 1, 3 means c, a and d.
struct SeparableCase {
  const char* formula;
  std::vector<bool> affineAlone;  // by parameter, in the order of first appearance
  std::vector<int> linear;
};

TEST(SeparableParameters, FindsTheLargestJointlyAffineSet) {
  const SeparableCase cases[] = {
      {"a*x+b", {true, true}, {0, 1}},
      {"a*exp(a*x)", {false}, {}},
      {"a*exp(b*x)+c", {true, false, true}, {0, 2}},
      // Each alone, never both: the earlier one is solved, the other sampled.
      {"a*b*x", {true, true}, {0}},
      {"b*x+a*b", {true, true}, {0}},
      {"a/(x+b)", {true, false}, {0}},
      {"(a+b*x)/(1+c*x)", {true, true, false}, {0, 1}},
      {"-a*x+b/2", {true, true}, {0, 1}},
      {"sqr(a)*x", {false}, {}},
      {"2/a+x", {false}, {}},
      {"x^a", {false}, {}},
      {"a*(x-b)*b", {true, false}, {0}},
      {"a*sin(b*x+c)", {true, false, false}, {0}},
      {"c+a*exp(-b*x)+d*exp(-e*x)", {true, true, false, true, false}, {0, 1, 3}},
      {"b1/b2*exp(-0.5*sqr((x-b3)/b2))", {true, false, false}, {0}},
      {"a*x*x+b*sin(x)+c*exp(x)", {true, true, true}, {0, 1, 2}},
      {"(a*x)^2", {false}, {}},
      {"exp(a)*x+a", {false}, {}},
  };
  for (const SeparableCase& c : cases) {
    const SeparableParameters found = FindSeparableParameters(FormulaGraph::FromText(c.formula));
    EXPECT_EQ(found.AffineAlone, c.affineAlone) << c.formula;
    EXPECT_EQ(found.Linear, c.linear) << c.formula;
    // The two lists together must account for the whole parameter count, so none is dropped or
    // listed twice unnoticed.
    EXPECT_EQ(found.Linear.size() + found.Nonlinear.size(), c.affineAlone.size()) << c.formula;
  }
}

TEST(SeparableParameters, ConfirmsLinearityThroughTheDerivatives) {
  ResidualModel model = testing::ModelOver("a*exp(b*x)+c", {0, 1, 2, 3}, {1, 2, 4, 8});
  const std::vector<double> p = {1.5, 0.5, -2};
  // The derivatives by a and c are exp(b*x) and 1, free of both. The derivative by b,
  // a*x*exp(b*x), still contains b, and b also enters the one by a, so the next two sets fail.
  EXPECT_TRUE(ConfirmSeparable(model, p, std::vector<int>{0, 2}));
  EXPECT_FALSE(ConfirmSeparable(model, p, std::vector<int>{1}));
  EXPECT_FALSE(ConfirmSeparable(model, p, std::vector<int>{0, 1}));
  // 'a*b*x' is affine in a alone and in b alone, but not in both.
  ResidualModel product = testing::ModelOver("a*b*x", {1, 2, 3}, {2, 4, 6});
  EXPECT_TRUE(ConfirmSeparable(product, std::vector<double>{1, 2}, std::vector<int>{0}));
  EXPECT_FALSE(ConfirmSeparable(product, std::vector<double>{1, 2}, std::vector<int>{0, 1}));
}

TEST(SeparableParameters, ConfirmationFailsWhereTheModelFaults) {
  ResidualModel model = testing::ModelOver("a*ln(b-x)", {1, 2, 3}, {0, 1, 2});
  // The set is truly linear, so only the fault decides: with b = 2 the logarithm meets 0 at x = 2
  // and -1 at x = 3. With b = 5 its arguments are 4, 3 and 2.
  EXPECT_FALSE(ConfirmSeparable(model, std::vector<double>{1, 2}, std::vector<int>{0}));
  EXPECT_TRUE(ConfirmSeparable(model, std::vector<double>{1, 5}, std::vector<int>{0}));
}

}  // namespace
}  // namespace orvelle::refine
