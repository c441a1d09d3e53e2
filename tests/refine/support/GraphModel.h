#pragma once

// A stand-in for the refinement's double-precision evaluator, for the global search's tests and
// benchmark: the formula graph evaluated in double with forward-mode derivatives. The product
// adapts the refinement's own model to LeastSquaresModel instead.

#include <span>
#include <vector>

#include "refine/FormulaGraph.h"
#include "refine/LeastSquaresModel.h"

namespace orvelle::refine::testing {

// Residuals model(x_i; p) - y_i of a formula over data points.
class GraphModel : public LeastSquaresModel {
 public:
  GraphModel(const FormulaGraph& graph, std::vector<double> x, std::vector<double> y);
  int ParameterCount() const override { return Graph.ParameterCount(); }
  int PointCount() const override { return static_cast<int>(X.size()); }
  bool Residuals(std::span<const double> p, std::span<double> r,
                 std::span<double> jacobian) override;
  // The model of every stride-th point.
  GraphModel Thinned(int stride) const;

 private:
  bool Evaluate(double x, std::span<const double> p, bool withGradient);

  FormulaGraph Graph;
  std::vector<double> X, Y;
  std::vector<double> Values;
  std::vector<double> Gradients;  // node-major, ParameterCount per node
  std::vector<bool> Varies;       // by node: depends on a parameter
};

// A factory for the global search: independent copies of one model, thinned when asked.
ModelFactory CopiesOf(const GraphModel& model);

}  // namespace orvelle::refine::testing
