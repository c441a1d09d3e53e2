/*
 * Evaluates a formula graph in double, point by point, carrying each node's value and its
 * derivatives by the parameters from the operands up to the result. Evaluate fills Values and
 * Gradients for one x, and Residuals reads the result node's entries from them. A fault at one
 * point ends the whole call with false. Both buffers are members that the next point overwrites,
 * so threads must not share a model; CopiesOf hands out separate ones.
 */
#include "GraphModel.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "formula/FormulaItem.h"

namespace orvelle::refine::testing {
namespace {

// The standard function of code at x and its slope; false outside its domain.
bool Apply(int code, double x, double& v, double& d) {
  switch (code) {
    case 1:
      v = x * x;
      d = 2 * x;
      return true;
    case 2:
      if (x < 0) return false;
      v = std::sqrt(x);
      // At x = 0 the value is fine but the slope is infinite; Residuals refuses the point when
      // that reaches the result's gradient.
      d = 0.5 / v;
      return true;
    case 3:
      v = std::sin(x);
      d = std::cos(x);
      return true;
    case 4:
      v = std::cos(x);
      d = -std::sin(x);
      return true;
    case 5:
      v = std::tan(x);
      d = 1 + v * v;
      return std::cos(x) != 0;
    case 6:
      if (std::sin(x) == 0) return false;
      v = 1 / std::tan(x);
      d = -1 - v * v;
      return true;
    case 7:
      v = std::fabs(x);
      // At the kink x = 0 the slope is taken as 1.
      d = x < 0 ? -1 : 1;
      return true;
    case 8:
      v = std::exp(x);
      d = v;
      return true;
    case 9:
      if (x <= 0) return false;
      v = std::log(x);
      d = 1 / x;
      return true;
    case 10:
      if (x <= 0) return false;
      v = std::log10(x);
      d = 1 / (x * std::numbers::ln10);
      return true;
    case 11:
      v = std::atan(x);
      d = 1 / (1 + x * x);
      return true;
    case 12:
      // trunc rounds towards zero, so the fraction keeps the sign of x: -1.25 gives -0.25. The
      // slope ignores the jumps at the integers.
      v = x - std::trunc(x);
      d = 1;
      return true;
    case 13:
      v = std::trunc(x);
      d = 0;
      return true;
    case 14:
      // Zero counts as positive, so the result is 1 or -1 and not 0.
      v = x >= 0 ? 1 : -1;
      d = 0;
      return true;
    case 15:
      v = x * x * x;
      d = 3 * x * x;
      return true;
    case 16:
      // Written this way the function runs smoothly through x = 0, with values between 0 and pi,
      // where atan(1 / x) would jump.
      v = std::numbers::pi / 2 - std::atan(x);
      d = -1 / (1 + x * x);
      return true;
    case 17:
      if (std::cos(x) == 0) return false;
      v = 1 / std::cos(x);
      d = v * std::tan(x);
      return true;
    case 18:
      if (std::sin(x) == 0) return false;
      v = 1 / std::sin(x);
      d = -v / std::tan(x);
      return true;
    case 19:
      v = std::sinh(x);
      d = std::cosh(x);
      return true;
    case 20:
      v = std::cosh(x);
      d = std::sinh(x);
      return true;
    case 21:
      v = std::tanh(x);
      d = 1 - v * v;
      return true;
    case 22:
      if (x == 0) return false;
      v = 1 / std::tanh(x);
      d = 1 - v * v;
      return true;
    case 23:
      v = std::asinh(x);
      d = 1 / std::sqrt(x * x + 1);
      return true;
    case 24:
      if (x < 1) return false;
      v = std::acosh(x);
      d = 1 / std::sqrt(x * x - 1);
      return true;
    case 25:
      if (std::fabs(x) >= 1) return false;
      v = std::atanh(x);
      d = 1 / (1 - x * x);
      return true;
    default:
      // An unknown code is treated like a domain fault.
      return false;
  }
}

}  // namespace

// x and y must have the same length, since Residuals indexes both alike. Gradients starts as
// zeros, and Evaluate does not write the rows of nodes without parameters, so those rows stay
// right for good.
GraphModel::GraphModel(const FormulaGraph& graph, std::vector<double> x, std::vector<double> y)
    : Graph(graph),
      X(std::move(x)),
      Y(std::move(y)),
      Values(graph.Nodes().size()),
      Gradients(graph.Nodes().size() * graph.ParameterCount()) {
  // Only the nodes that depend on a parameter have a gradient other than 0.
  for (std::uint32_t deps : graph.Dependencies())
    Varies.push_back((deps & ~FormulaGraph::kVariableBit) != 0);
}

bool GraphModel::Evaluate(double x, std::span<const double> p, bool withGradient) {
  const std::size_t n = Graph.ParameterCount();
  const std::vector<GraphNode>& nodes = Graph.Nodes();
  // One pass suffices because operands stand before the nodes that use them; a node placed ahead
  // of its operand would read the previous point's values.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const GraphNode& node = nodes[i];
    // Row i starts at i * n: with 3 parameters, node 2 owns entries 6 to 8.
    double* g = Gradients.data() + i * n;
    const double* gl = node.left >= 0 ? Gradients.data() + node.left * n : nullptr;
    const double* gr = node.right >= 0 ? Gradients.data() + node.right * n : nullptr;
    double& v = Values[i];
    // dv = a * dl + b * dr
    double a = 0, b = 0;
    switch (node.kind) {
      case GraphNode::Constant:
        v = node.value;
        break;
      case GraphNode::Variable:
        v = x;
        break;
      case GraphNode::Parameter:
        v = p[node.code];
        break;
      case GraphNode::Function: {
        double slope;
        if (!Apply(node.code, Values[node.left], v, slope)) return false;
        a = slope;
        break;
      }
      case GraphNode::Operator: {
        const double l = Values[node.left], r = Values[node.right];
        switch (node.code) {
          case formula::CodeOf(formula::Operator::Add):
            v = l + r;
            a = 1;
            b = 1;
            break;
          case formula::CodeOf(formula::Operator::Subtract):
            v = l - r;
            a = 1;
            b = -1;
            break;
          case formula::CodeOf(formula::Operator::Multiply):
            v = l * r;
            a = r;
            b = l;
            break;
          case formula::CodeOf(formula::Operator::Divide):
            if (r == 0) return false;
            v = l / r;
            a = 1 / r;
            // For 3 / 4 this gives v = 0.75, a = 0.25 and b = -0.1875, which is -3 / 16.
            b = -v / r;
            break;
          default:  // the sign of the base, whatever the exponent
            // Any operator code not handled above is taken as a power. A zero base is refused even
            // for a positive exponent, because the slopes below need l as a divisor and log|l|.
            // The base -2 with exponent 2 gives -4, and a = 2 * -4 / -2 = 4.
            if (l == 0) return false;
            v = std::copysign(std::pow(std::fabs(l), r), l);
            a = r * v / l;
            b = v * std::log(std::fabs(l));
            break;
        }
        break;
      }
    }
    if (!std::isfinite(v)) return false;
    if (!withGradient || !Varies[i]) continue;
    for (std::size_t k = 0; k < n; ++k) {
      double d = 0;
      if (node.kind == GraphNode::Parameter) d = node.code == k ? 1 : 0;
      // Skipping a zero factor also keeps 0 times an infinite derivative from turning into NaN.
      if (gl != nullptr && a != 0) d += a * gl[k];
      if (gr != nullptr && b != 0) d += b * gr[k];
      g[k] = d;
    }
  }
  return true;
}

// An empty jacobian asks for residuals alone; otherwise it is filled row by row, one row per
// point. After false, r and jacobian may be partly overwritten.
bool GraphModel::Residuals(std::span<const double> p, std::span<double> r,
                           std::span<double> jacobian) {
  const std::size_t n = Graph.ParameterCount();
  const bool withGradient = !jacobian.empty();
  for (std::size_t i = 0; i < X.size(); ++i) {
    if (!Evaluate(X[i], p, withGradient)) return false;
    r[i] = Values[Graph.Result()] - Y[i];
    if (!withGradient) continue;
    const double* g = Gradients.data() + Graph.Result() * n;
    for (std::size_t k = 0; k < n; ++k) {
      // A finite value can still have an infinite slope, such as a square root at 0.
      if (!std::isfinite(g[k])) return false;
      jacobian[i * n + k] = g[k];
    }
  }
  return true;
}

// Keeps points 0, stride, 2 * stride and so on: 10 points at stride 3 leave 0, 3, 6 and 9. stride
// must be at least 1, or the loop would not advance.
GraphModel GraphModel::Thinned(int stride) const {
  std::vector<double> x, y;
  for (std::size_t i = 0; i < X.size(); i += stride) {
    x.push_back(X[i]);
    y.push_back(Y[i]);
  }
  return GraphModel(Graph, std::move(x), std::move(y));
}

ModelFactory CopiesOf(const GraphModel& model) {
  // The closure holds its own copy of the model, so the factory may outlive the argument.
  return [model](int stride) {
    return std::make_unique<GraphModel>(stride > 1 ? model.Thinned(stride) : model);
  };
}

}  // namespace orvelle::refine::testing
