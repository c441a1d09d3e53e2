/*
 * Checks the node graph built from a formula's text by evaluating it here and comparing the value
 * with that of FormulaEngine, which works in 6-byte reals. Evaluate makes one pass over the nodes
 * in their stored order, which works because operands come before the nodes that use them.
 * Parameter names are compared with PreciseModel's, so that values given by position mean the same
 * in both.
 */
#include "refine/model/FormulaGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/Real6.h"
#include "formula/FormulaEngine.h"
#include "refine/model/PreciseFunctions.h"
#include "refine/model/PreciseModel.h"

namespace orvelle::refine {
namespace {

// The graph's value at x in double, node by node, with the refinement's functions.
double Evaluate(const FormulaGraph& graph, double x, const std::vector<double>& p) {
  // v[i] holds the value of node i. An operand is looked up while only earlier nodes have values,
  // so a node must never refer to a later one.
  std::vector<double> v;
  for (const GraphNode& node : graph.Nodes()) {
    double value = node.value, slope;
    // A negative index means that the node has no such operand; the 0 is then not used.
    const double left = node.left >= 0 ? v[node.left] : 0;
    const double right = node.right >= 0 ? v[node.right] : 0;
    ValueSlope function{};
    switch (node.kind) {
      case GraphNode::Constant:
        break;
      case GraphNode::Variable:
        value = x;
        break;
      case GraphNode::Parameter:
        // The meaning of code depends on the kind: a parameter's position here, an enum value for
        // functions and operators.
        value = p[node.code];
        break;
      case GraphNode::Function:
        PreciseFunction(static_cast<formula::Function>(node.code), left, function);
        value = function.value;
        break;
      case GraphNode::Operator:
        switch (static_cast<formula::Operator>(node.code)) {
          case formula::Operator::Add:
            value = left + right;
            break;
          case formula::Operator::Subtract:
            value = left - right;
            break;
          case formula::Operator::Multiply:
            value = left * right;
            break;
          case formula::Operator::Divide:
            value = left / right;
            break;
          case formula::Operator::Power:
            // Only the value is wanted, so both derivatives go into the same throwaway variable.
            PrecisePower(left, right, value, slope, slope);
            break;
        }
        break;
    }
    v.push_back(value);
  }
  return v[graph.Result()];
}

// The graph performs the evaluator's operations in its order: its value in double agrees with
// the 6-byte evaluator to the 6-byte precision. Its parameters are the refinement's model's.
TEST(FormulaGraph, EvaluatesAsTheFormulaEngineDoes) {
  struct Case {
    const char* formula;
    std::vector<double> p;  // in the order of first appearance, x excluded
    double x;
  };
  // Several formulas change value with their grouping: 2^3^2 is 512 or 64, and -x^2 at x = 3 is -9
  // or 9. A graph grouped differently from the engine would miss by far more than the tolerance.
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
    // The slots count from 1 and include x, so j advances only on parameters. In the first formula
    // a, b and c get 2, -3 and 0.5, x gets 1.7, and the value is 5.78 - 5.1 + 0.5 = 1.18.
    for (int k = 1, j = 0; k <= engine.ParamTable.NameCount; ++k) {
      const bool isX = formula::IsVariableName(engine.ParamTable.Slots[k].name);
      engine.ParamTable.Slots[k].value = Real6(isX ? c.x : c.p[j++]);
    }
    const double expected = static_cast<double>(engine.EvaluateFormula(c.formula));

    const double value = Evaluate(graph, c.x, c.p);
    // The absolute term keeps the tolerance from vanishing when the expected value is near 0.
    EXPECT_NEAR(value, expected, 1e-10 * std::fabs(expected) + 1e-10) << c.formula;
    EXPECT_EQ(graph.ParameterNames(), PreciseModel(c.formula).ParameterNames()) << c.formula;
  }
}

TEST(FormulaGraph, SharesOneNodePerNameAndRefusesWhatTheCheckRefuses) {
  const FormulaGraph graph = FormulaGraph::FromText("A*x+a*X");
  // Names match without regard to case, and the spelling that comes first is kept.
  EXPECT_EQ(graph.ParameterNames(), (std::vector<std::string>{"A"}));
  int parameterNodes = 0, variableNodes = 0;
  for (const GraphNode& node : graph.Nodes()) {
    parameterNodes += node.kind == GraphNode::Parameter;
    variableNodes += node.kind == GraphNode::Variable;
  }
  EXPECT_EQ(parameterNodes, 1);
  EXPECT_EQ(variableNodes, 1);
  EXPECT_THROW(FormulaGraph::FromText("2*-x"), formula::FormulaRefused);
  // Without x in the formula there is no variable node, which -1 reports.
  EXPECT_EQ(FormulaGraph::FromText("a+1").VariableNode(), -1);
}

}  // namespace
}  // namespace orvelle::refine
