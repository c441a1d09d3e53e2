#include "refine/global/ParameterRoles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "formula/FormulaItem.h"

namespace orvelle::refine {
namespace {

constexpr double kOtherLowest = 1e-3;
constexpr double kOtherHighest = 1e3;
// Function codes that raise their argument to a fixed power.
constexpr std::uint8_t kSqr = formula::CodeOf(formula::Function::Sqr),
                       kSqrt = formula::CodeOf(formula::Function::Sqrt),
                       kAbs = formula::CodeOf(formula::Function::Abs),
                       kKub = formula::CodeOf(formula::Function::Kub);

bool IsConstant(const std::vector<std::uint32_t>& deps, int node) { return deps[node] == 0; }

// The exponent e when node is c * q^e for a constant c and q the node base (or a chain of such
// products, quotients, powers and unary minuses), else nothing.
std::optional<double> PowerOf(const FormulaGraph& graph, const std::vector<std::uint32_t>& deps,
                              int node, int base) {
  if (node == base) return 1.0;
  const std::vector<GraphNode>& nodes = graph.Nodes();
  const GraphNode& n = nodes[node];
  if (n.kind == GraphNode::Function) {
    const auto inner = PowerOf(graph, deps, n.left, base);
    if (!inner) return std::nullopt;
    switch (n.code) {
      case kSqr:
        return 2 * *inner;
      case kKub:
        return 3 * *inner;
      case kSqrt:
        return 0.5 * *inner;
      case kAbs:
        return *inner;
      default:
        return std::nullopt;
    }
  }
  if (n.kind != GraphNode::Operator) return std::nullopt;
  const bool leftConstant = IsConstant(deps, n.left);
  const bool rightConstant = IsConstant(deps, n.right);
  switch (n.code) {
    case formula::CodeOf(formula::Operator::Multiply):
      if (leftConstant) return PowerOf(graph, deps, n.right, base);
      if (rightConstant) return PowerOf(graph, deps, n.left, base);
      return std::nullopt;
    case formula::CodeOf(formula::Operator::Divide):
      if (rightConstant) return PowerOf(graph, deps, n.left, base);
      if (leftConstant) {
        const auto inner = PowerOf(graph, deps, n.right, base);
        return inner ? std::optional<double>(-*inner) : std::nullopt;
      }
      return std::nullopt;
    case formula::CodeOf(formula::Operator::Subtract):  // the "0-" of a unary minus
      if (nodes[n.left].kind == GraphNode::Constant && nodes[n.left].value == 0) {
        return PowerOf(graph, deps, n.right, base);
      }
      return std::nullopt;
    case formula::CodeOf(formula::Operator::Power):
      if (rightConstant && nodes[n.right].kind == GraphNode::Constant) {
        const auto inner = PowerOf(graph, deps, n.left, base);
        const double exponent = nodes[n.right].value;
        if (inner && exponent != 0) return *inner * exponent;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The base of a power: node with its outer SQR, KUB, SQRT, ABS and "^ constant" taken off.
int PowerBase(const FormulaGraph& graph, const std::vector<std::uint32_t>& deps, int node) {
  for (;;) {
    const GraphNode& n = graph.Nodes()[node];
    if (n.kind == GraphNode::Function &&
        (n.code == kSqr || n.code == kKub || n.code == kSqrt || n.code == kAbs)) {
      node = n.left;
    } else if (n.kind == GraphNode::Operator &&
               n.code == formula::CodeOf(formula::Operator::Power) && IsConstant(deps, n.right)) {
      node = n.left;
    } else {
      return node;
    }
  }
}

// True for x itself and for x shifted by a term without x (x - c, c + x).
bool IsShiftedX(const FormulaGraph& graph, const std::vector<std::uint32_t>& deps, int node) {
  if (node == graph.VariableNode()) return true;
  const GraphNode& n = graph.Nodes()[node];
  if (n.kind != GraphNode::Operator || (n.code != formula::CodeOf(formula::Operator::Add) &&
                                        n.code != formula::CodeOf(formula::Operator::Subtract))) {
    return false;
  }
  return (n.left == graph.VariableNode() && !(deps[n.right] & FormulaGraph::kVariableBit)) ||
         (n.right == graph.VariableNode() && !(deps[n.left] & FormulaGraph::kVariableBit));
}

// The power k when node is c * (x - s)^k, or nothing for any other term in x.
std::optional<double> PowerOfX(const FormulaGraph& graph, const std::vector<std::uint32_t>& deps,
                               int node) {
  const int base = PowerBase(graph, deps, node);
  if (!IsShiftedX(graph, deps, base)) return std::nullopt;
  const auto power = PowerOf(graph, deps, node, base);
  if (!power || *power == 0) return std::nullopt;
  return power;
}

SampleRange Magnitudes(ParameterRole role, double lowest, double highest) {
  return {role, std::log(std::min(lowest, highest)), std::log(std::max(lowest, highest)), true};
}

SampleRange RangeOf(const FormulaGraph& graph, const std::vector<std::uint32_t>& deps, int k,
                    const DataLengths& data) {
  const std::vector<GraphNode>& nodes = graph.Nodes();
  const std::uint32_t bit = 1u << k;
  const auto onlyP = [&](int node) {
    return (deps[node] & bit) && !(deps[node] & FormulaGraph::kVariableBit);
  };
  const auto onlyX = [&](int node) {
    return (deps[node] & FormulaGraph::kVariableBit) && !(deps[node] & bit);
  };
  const int parameterNode = [&] {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].kind == GraphNode::Parameter && nodes[i].code == k) return int(i);
    }
    return -1;
  }();
  const SampleRange other = Magnitudes(ParameterRole::Other, kOtherLowest, kOtherHighest);
  // The first operation where the parameter's own term meets a term in x.
  for (const GraphNode& n : nodes) {
    if (n.kind != GraphNode::Operator) continue;
    const bool pLeft = onlyP(n.left) && onlyX(n.right);
    if (!pLeft && !(onlyP(n.right) && onlyX(n.left))) continue;
    const int pSide = pLeft ? n.left : n.right;
    const int xSide = pLeft ? n.right : n.left;
    if (n.code == formula::CodeOf(formula::Operator::Add) ||
        n.code == formula::CodeOf(formula::Operator::Subtract)) {
      if (pSide != parameterNode || xSide != graph.VariableNode()) return other;
      // x - p and p - x vanish at x = p; x + p at x = -p.
      const double sign = n.code == formula::CodeOf(formula::Operator::Add) ? -1 : 1;
      const double margin = data.Range / 10;
      return {ParameterRole::Shift, sign * (data.XMin - margin), sign * (data.XMax + margin)};
    }
    if (n.code == formula::CodeOf(formula::Operator::Power)) return other;
    // A factor of another term in x, such as an amplitude, scales no length.
    const auto pPower = PowerOf(graph, deps, pSide, parameterNode);
    const auto xPower = PowerOfX(graph, deps, xSide);
    if (!pPower || !xPower) return other;
    // p^pPower * x^xPower is dimensionless; p^pPower / x^xPower and x^xPower / p^pPower are
    // when p^pPower has the dimension of x^xPower.
    const bool inverse = n.code == formula::CodeOf(formula::Operator::Multiply);
    const double exponent = (inverse ? -*xPower : *xPower) / *pPower;
    const double shortest = data.Spacing / std::numbers::pi;
    const double longest = 4 * data.Range;
    SampleRange range =
        Magnitudes(ParameterRole::Scale, std::pow(shortest, exponent), std::pow(longest, exponent));
    // An even power of the parameter, as in (x-c)^2/p^2, leaves its sign to chance.
    range.BothSigns = std::fmod(*pPower, 2) != 0;
    return range;
  }
  return other;
}

}  // namespace

double SampleRange::ValueAt(double u) const {
  if (Bounds.Bounded()) return Bounds.ToCoordinate(Unbounded().ValueAt(u));
  if (Role == ParameterRole::Shift) return Low + u * (High - Low);
  if (!BothSigns) return std::exp(Low + u * (High - Low));
  const double t = std::fabs(2 * u - 1);
  const double magnitude = std::exp(Low + t * (High - Low));
  return u < 0.5 ? -magnitude : magnitude;
}

double SampleRange::CoordinateOf(double value) const {
  if (Bounds.Bounded()) return Unbounded().CoordinateOf(Bounds.ToValue(value));
  if (Role == ParameterRole::Shift) {
    return High == Low ? 0.5 : std::clamp((value - Low) / (High - Low), 0.0, 1.0);
  }
  const double magnitude = std::fabs(value);
  const double t = magnitude > 0 && High > Low
                       ? std::clamp((std::log(magnitude) - Low) / (High - Low), 0.0, 1.0)
                       : 0.0;
  if (!BothSigns) return t;
  return value < 0 ? (1 - t) / 2 : (1 + t) / 2;
}

SampleRange SampleRange::Unbounded() const {
  SampleRange plain = *this;
  plain.Bounds = {};
  return plain;
}

DataLengths MeasureData(std::span<const double> x) {
  DataLengths lengths;
  if (x.empty()) return lengths;
  std::vector<double> sorted(x.begin(), x.end());
  std::sort(sorted.begin(), sorted.end());
  lengths.XMin = sorted.front();
  lengths.XMax = sorted.back();
  const double range = lengths.XMax - lengths.XMin;
  lengths.Range = range > 0 ? range : std::max(std::fabs(lengths.XMax), 1.0);
  double spacing = 0;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const double gap = sorted[i] - sorted[i - 1];
    if (gap > 0 && (spacing == 0 || gap < spacing)) spacing = gap;
  }
  lengths.Spacing = spacing > 0 ? spacing : lengths.Range;
  return lengths;
}

std::vector<SampleRange> PlanSampleRanges(const FormulaGraph& graph, const DataLengths& data) {
  const std::vector<std::uint32_t> deps = graph.Dependencies();
  std::vector<SampleRange> ranges;
  for (int k = 0; k < graph.ParameterCount(); ++k) ranges.push_back(RangeOf(graph, deps, k, data));
  return ranges;
}

}  // namespace orvelle::refine
