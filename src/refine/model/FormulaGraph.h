#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvelle::refine {

// One operation of a formula graph. Operands are indices of earlier nodes.
struct GraphNode {
  enum Kind : std::uint8_t { Constant, Variable, Parameter, Operator, Function };
  Kind kind = Constant;
  // Operator: the operator code (1 to 5); Function: the function code (1 to 25); Parameter: the
  // parameter's number from 0 in the run's order.
  std::uint8_t code = 0;
  int left = -1;  // the operator's left operand or the function's argument
  int right = -1;
  double value = 0;  // Constant: the number
};

// A formula as the graph of the operations its item reduction performs, in the order it performs
// them: every operand comes before the node that uses it, and every parameter and x is one node
// shared by all its uses. The parameters are the names other than x, numbered in the order of
// their first appearance, as the run numbers them.
class FormulaGraph {
 public:
  // Records text (as the evaluator compiles it, after RewriteUnaryMinus). Throws
  // formula::FormulaRefused for a text CheckFormula refuses, and FloatFault (overflow) for a
  // number too large for a Real6.
  static FormulaGraph FromText(std::string_view text);

  const std::vector<GraphNode>& Nodes() const { return NodeList; }
  int Result() const { return ResultNode; }
  const std::vector<std::string>& ParameterNames() const { return Names; }
  int ParameterCount() const { return static_cast<int>(Names.size()); }
  // The node of x, or -1 for a formula without x.
  int VariableNode() const { return VariableIndex; }

  // For each node, bit k set when it depends on parameter k, bit kVariableBit when on x.
  std::vector<std::uint32_t> Dependencies() const;
  static constexpr std::uint32_t kVariableBit = 1u << 31;

 private:
  friend class GraphRecorder;
  std::vector<GraphNode> NodeList;
  std::vector<std::string> Names;
  int ResultNode = -1;
  int VariableIndex = -1;
};

}  // namespace orvelle::refine
