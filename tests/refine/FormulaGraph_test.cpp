#include "refine/FormulaGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GraphModel.h"
#include "common/Real6.h"
#include "formula/FormulaEngine.h"

namespace orvelle::refine {
namespace {

// The graph performs the evaluator's operations in its order: its value in double agrees with
// the 6-byte evaluator to the 6-byte precision, and its derivatives with central differences.
TEST(FormulaGraph, EvaluatesAsTheFormulaEngineDoes) {
  struct Case {
    const char* formula;
    std::vector<double> p;  // in the order of first appearance, x excluded
    double x;
  };
  const Case cases[] = {
      {"a*sqr(x)+b*x+c", {2, -3, 0.5}, 1.7},
      {"2^3^2+a*x", {1}, 2},
      {"-x^2+a", {3}, 3},
      {"(-8)^(1/3)*a", {1.5}, 1},
      {"b1/(1+exp(b2-b3*x))^(1/b4)", {700, 5.3, 0.76, 1.28}, 7},
      {"a*exp(-sqr((x-b)/c))+d/x", {2, 1, 0.7, -4}, 1.3},
      {"sin(a*x)+cos(x/b)-tg(a)+arctg(b*x)+sh(a)*ch(x)", {0.3, 2.5}, 0.8},
      {"ln(a+x)-lg(b*x)+sqrt(x*a)+kub(b)+abs(a-x)", {1.2, 3}, 2.2},
      {"8/2/2*a-2-3-4+x", {1}, 0},
  };
  formula::FormulaEngine engine;
  for (const Case& c : cases) {
    const FormulaGraph graph = FormulaGraph::FromText(c.formula);
    ASSERT_EQ(graph.ParameterCount(), static_cast<int>(c.p.size())) << c.formula;
    engine.DiscoveryCompile(c.formula);
    for (int k = 1, j = 0; k <= engine.ParamTable.NameCount; ++k) {
      const bool isX = formula::IsVariableName(engine.ParamTable.Slots[k].name);
      engine.ParamTable.Slots[k].value = Real6(isX ? c.x : c.p[j++]);
    }
    const double expected = static_cast<double>(engine.EvaluateFormula(c.formula));

    testing::GraphModel model(graph, {c.x}, {0});
    std::vector<double> r(1), jacobian(c.p.size());
    ASSERT_TRUE(model.Residuals(c.p, r, jacobian)) << c.formula;
    EXPECT_NEAR(r[0], expected, 1e-10 * std::fabs(expected) + 1e-10) << c.formula;
    for (std::size_t k = 0; k < c.p.size(); ++k) {
      const double h = 1e-6 * (1 + std::fabs(c.p[k]));
      std::vector<double> up = c.p, down = c.p, rUp(1), rDown(1);
      up[k] += h;
      down[k] -= h;
      ASSERT_TRUE(model.Residuals(up, rUp, {}) && model.Residuals(down, rDown, {}));
      const double central = (rUp[0] - rDown[0]) / (2 * h);
      EXPECT_NEAR(jacobian[k], central, 1e-6 * (1 + std::fabs(central))) << c.formula << " " << k;
    }
  }
}

TEST(FormulaGraph, SharesOneNodePerNameAndRefusesWhatTheCheckRefuses) {
  const FormulaGraph graph = FormulaGraph::FromText("A*x+a*X");
  EXPECT_EQ(graph.ParameterNames(), (std::vector<std::string>{"A"}));
  int parameterNodes = 0, variableNodes = 0;
  for (const GraphNode& node : graph.Nodes()) {
    parameterNodes += node.kind == GraphNode::Parameter;
    variableNodes += node.kind == GraphNode::Variable;
  }
  EXPECT_EQ(parameterNodes, 1);
  EXPECT_EQ(variableNodes, 1);
  EXPECT_THROW(FormulaGraph::FromText("2*-x"), formula::FormulaRefused);
  EXPECT_EQ(FormulaGraph::FromText("a+1").VariableNode(), -1);
}

}  // namespace
}  // namespace orvelle::refine
