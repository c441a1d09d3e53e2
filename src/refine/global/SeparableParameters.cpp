#include "refine/global/SeparableParameters.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "formula/FormulaItem.h"

namespace orvelle::refine {
namespace {

// How a node's value depends on the parameters of the set: not at all, affinely, or otherwise.
enum Degree : std::uint8_t { kFree = 0, kAffine = 1, kOther = 2 };

Degree Combine(const GraphNode& node, Degree left, Degree right) {
  switch (node.code) {
    case formula::CodeOf(formula::Operator::Add):
    case formula::CodeOf(formula::Operator::Subtract):
      return std::max(left, right);
    case formula::CodeOf(formula::Operator::Multiply):
      return static_cast<Degree>(std::min(left + right, int{kOther}));
    case formula::CodeOf(formula::Operator::Divide):
      return right == kFree ? left : kOther;
    default:  // "^"
      return left == kFree && right == kFree ? kFree : kOther;
  }
}

// True when the formula of graph is affine in the parameters marked in set, jointly: every
// operation that a parameter of the set reaches is a sum or difference, a product with a factor
// that does not depend on the set, or a division by such a value. Structural and conservative:
// 'x/(1/a)' is not recognised.
bool IsAffineIn(const FormulaGraph& graph, std::uint32_t set) {
  const std::vector<GraphNode>& nodes = graph.Nodes();
  std::vector<Degree> degree(nodes.size(), kFree);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const GraphNode& node = nodes[i];
    switch (node.kind) {
      case GraphNode::Parameter:
        degree[i] = (set >> node.code) & 1u ? kAffine : kFree;
        break;
      case GraphNode::Operator:
        degree[i] = Combine(node, degree[node.left], degree[node.right]);
        break;
      case GraphNode::Function:
        degree[i] = degree[node.left] == kFree ? kFree : kOther;
        break;
      default:
        break;
    }
  }
  return graph.Result() >= 0 && degree[graph.Result()] != kOther;
}

}  // namespace

SeparableParameters FindSeparableParameters(const FormulaGraph& graph) {
  const int n = graph.ParameterCount();
  SeparableParameters result;
  result.AffineAlone.resize(n);
  std::uint32_t alone = 0;
  for (int k = 0; k < n; ++k) {
    result.AffineAlone[k] = IsAffineIn(graph, 1u << k);
    if (result.AffineAlone[k]) alone |= 1u << k;
  }
  // Every joint set is a subset of the parameters affine alone; with at most 9 parameters the
  // subsets are few. Among the largest, the one whose lowest differing bit is set comes first.
  std::uint32_t best = 0;
  for (std::uint32_t set = alone;; set = (set - 1) & alone) {
    const int size = std::popcount(set);
    const int bestSize = std::popcount(best);
    const auto earlier = [&] {
      const std::uint32_t diff = set ^ best;
      return (set & diff & (~diff + 1)) != 0;
    };
    if ((size > bestSize || (size == bestSize && earlier())) && IsAffineIn(graph, set)) {
      best = set;
    }
    if (set == 0) break;
  }
  for (int k = 0; k < n; ++k) ((best >> k) & 1u ? result.Linear : result.Nonlinear).push_back(k);
  return result;
}

bool ConfirmSeparable(ResidualModel& model, std::span<const double> p,
                      std::span<const int> linear, double tolerance) {
  const std::size_t n = model.ParameterCount();
  const int m = model.PointCount();
  std::vector<double> r0(m), r1(m), j0(m * n), j1(m * n);
  std::vector<double> moved(p.begin(), p.end());
  for (int k : linear) moved[k] += 1 + std::fabs(p[k]);
  if (!model.Residuals(p, r0, j0) || !model.Residuals(moved, r1, j1)) return false;
  const auto maxAbs = [m](const std::vector<double>& a, const std::vector<double>& b,
                          std::size_t first, std::size_t stride) {
    double scale = 0;
    for (int i = 0; i < m; ++i) {
      scale = std::max({scale, std::fabs(a[first + i * stride]), std::fabs(b[first + i * stride])});
    }
    return scale;
  };
  // The columns of the linear parameters must not move, and the residuals must move as they say.
  for (int k : linear) {
    const double scale = maxAbs(j0, j1, k, n);
    for (int i = 0; i < m; ++i) {
      if (std::fabs(j0[i * n + k] - j1[i * n + k]) > tolerance * scale) return false;
    }
  }
  const double scale = maxAbs(r0, r1, 0, 1);
  for (int i = 0; i < m; ++i) {
    double predicted = r0[i];
    for (int k : linear) predicted += j0[i * n + k] * (moved[k] - p[k]);
    if (std::fabs(predicted - r1[i]) > tolerance * scale) return false;
  }
  return true;
}

}  // namespace orvelle::refine
