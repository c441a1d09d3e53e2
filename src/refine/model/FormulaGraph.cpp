/*
 * Turns a formula's text into a flat list of nodes by running the item reduction on node numbers
 * instead of values. FromText checks and compiles the text, adds the nodes of x and the
 * parameters, then the constants, and hands the cells to the reduction, whose operations come back
 * through GraphRecorder and are appended. A node can therefore name only nodes added before it,
 * and Dependencies relies on this order to finish in one forward pass.
 */
#include "refine/model/FormulaGraph.h"

#include <array>

#include "common/Real6Arithmetic.h"
#include "formula/FormulaEngine.h"
#include "formula/ParamNumbering.h"
#include "formula/Reduction.h"

namespace orvelle::refine {
namespace {

// A compiled item as the reduction sees it, with a node number in place of a value. Operator and
// function items start with node -1.
struct GraphCell {
  formula::ItemKind kind = formula::ItemKind::None;
  std::uint8_t code = 0;
  int node = -1;
};

}  // namespace

// Runs the item reduction over node numbers, appending one node per operation.
class GraphRecorder {
 public:
  using Value = int;
  explicit GraphRecorder(FormulaGraph& graph) : graph_(graph) {}

  static Value Get(const GraphCell& cell) { return cell.node; }
  static void Set(GraphCell& cell, Value node) { cell.node = node; }
  Value Operate(formula::Operator op, Value left, Value right) {
    const std::uint8_t code = formula::CodeOf(op);
    return Add({GraphNode::Operator, code, left, right, 0});
  }
  Value Apply(formula::Function function, Value x) {
    return Add({GraphNode::Function, formula::CodeOf(function), x, -1, 0});
  }
  Value Add(const GraphNode& node) {
    graph_.NodeList.push_back(node);
    return static_cast<int>(graph_.NodeList.size()) - 1;
  }

 private:
  FormulaGraph& graph_;
};

FormulaGraph FormulaGraph::FromText(std::string_view text) {
  if (auto message = formula::CheckFormula(text)) throw formula::FormulaRefused(*message);
  formula::FormulaEngine engine;
  const std::int32_t count = engine.DiscoveryCompile(formula::RewriteUnaryMinus(text));
  const formula::ItemList& items = engine.WorkItems();
  const formula::NameTable& table = engine.ParamTable;

  FormulaGraph graph;
  GraphRecorder recorder(graph);
  // The node of each slot: x, or the parameter as the run numbers it.
  std::array<int, formula::MaxNames + 1> slotNode{};
  // Node 0 is a real node, so an unused slot has to hold -1.
  slotNode.fill(-1);
  const formula::ParamNumbering numbering = formula::NumberParameters(table);
  if (numbering.VariableSlot != 0) {
    slotNode[numbering.VariableSlot] = graph.VariableIndex =
        recorder.Add({GraphNode::Variable, 0, -1, -1, 0});
  }
  // For a*x+b, x is node 0, a is 1 and b is 2; the product becomes node 3 and the sum node 4.
  for (int k = 0; k < numbering.Count; ++k) {
    const int slot = numbering.Slots[k];
    graph.Names.push_back(table.Slots[slot].name);
    slotNode[slot] = recorder.Add({GraphNode::Parameter, static_cast<std::uint8_t>(k), -1, -1, 0});
  }
  std::vector<GraphCell> cells(formula::MaxItems + 1);
  for (std::int32_t i = 1; i <= count; ++i) {
    const formula::FormulaItem& item = items[i];
    GraphCell& cell = cells[i];
    cell.kind = item.kind;
    cell.code = item.code;
    if (item.kind == formula::ItemKind::Number) {
      // Each occurrence of a number gets its own node, unlike a parameter, whose uses share one.
      cell.node = recorder.Add({GraphNode::Constant, 0, -1, -1, ToDouble(item.value)});
    } else if (item.kind == formula::ItemKind::Parameter) {
      // The leaf already has its node, so it is relabelled as a plain operand.
      cell.kind = formula::ItemKind::Number;
      cell.node = slotNode[item.code];
    }
  }
  std::int32_t end = count;
  graph.ResultNode = formula::reduction::EvaluateItems(cells, 1, end, recorder);
  return graph;
}

std::vector<std::uint32_t> FormulaGraph::Dependencies() const {
  std::vector<std::uint32_t> deps(NodeList.size(), 0);
  for (std::size_t i = 0; i < NodeList.size(); ++i) {
    const GraphNode& node = NodeList[i];
    switch (node.kind) {
      case GraphNode::Variable:
        deps[i] = kVariableBit;
        break;
      case GraphNode::Parameter:
        deps[i] = 1u << node.code;
        break;
      case GraphNode::Constant:
        break;
      default:
        // A function has right = -1, which must not be used as an index.
        deps[i] = deps[node.left] | (node.right >= 0 ? deps[node.right] : 0);
        break;
    }
  }
  return deps;
}

}  // namespace orvelle::refine
