#pragma once

#include <span>
#include <vector>

#include "refine/local/LeastSquares.h"
#include "refine/model/LeastSquaresModel.h"
#include "refine/model/ModelColumns.h"
#include "refine/model/PreciseModel.h"

namespace orvelle::refine {

// The residuals model(x_i; p) - y_i of the double-precision formula over data points, with the
// model's exact Jacobian: the refinement's evaluator as the global search sees it. It owns its
// model and its copy of the points, so one per thread may be evaluated at once.
class PreciseLeastSquares : public LeastSquaresModel {
 public:
  // x and y hold the points, of equal length.
  PreciseLeastSquares(PreciseModel model, std::vector<double> x, std::vector<double> y);

  int ParameterCount() const override { return Model.ParameterCount(); }
  int PointCount() const override { return static_cast<int>(X.size()); }
  // False where the model or, with a Jacobian asked for, one of its derivatives faults at a
  // point. Never throws; allocates nothing.
  bool Residuals(std::span<const double> p, std::span<double> r,
                 std::span<double> jacobian) override;

  // The points and the model over them, for the refinement's own local fit.
  Observations Data() const { return {X, Y}; }
  ModelColumns& Evaluator() { return Columns; }

 private:
  PreciseModel Model;
  std::vector<double> X, Y;
  ModelColumns Columns;  // Model over X
};

// The global search's factory of independent models over the points of data (copied, so the
// factory does not depend on data's storage), each with its own copy of model, over every
// stride-th point when asked for a stride.
ModelFactory PreciseModels(const PreciseModel& model, Observations data);

// The global search's local fit: the refinement's Levenberg-Marquardt (RefineLeastSquares with
// options, whose StopRequested and Progress are replaced by the search's stop) on the model the
// search passes, which must be a PreciseLeastSquares (else std::invalid_argument), accepting an
// end point whose RSS exceeds the start's by rounding (kRoundingRss) alone. Converged
// means the refinement's status "converged". Called from several threads at once, each with its
// own model.
LocalFit RefinementLocalFit(RefineOptions options = {});

}  // namespace orvelle::refine
