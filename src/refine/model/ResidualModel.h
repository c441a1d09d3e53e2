#pragma once

#include <optional>
#include <span>
#include <vector>

#include "refine/model/ModelColumns.h"
#include "refine/model/ParameterMap.h"
#include "refine/model/PreciseModel.h"

namespace orvelle::refine {

// The used data points, as spans of equal length; Sigma, the standard deviation of each y, is
// empty for an unweighted fit.
struct Observations {
  std::span<const double> X;
  std::span<const double> Y;
  std::span<const double> Sigma = {};
};

// The sum of the squares of values, added left to right in double: every sum of squares of the
// refinement and the search is this one, so that the same residuals give the same bits whichever
// path computed them.
inline double SumOfSquares(std::span<const double> values) {
  double sum = 0;
  for (const double v : values) sum += v * v;
  return sum;
}

// The least-squares problem of the precise path: the residuals r_i(p) = model(x_i; p) - y_i of
// the double-precision formula over the used points, with the model's exact Jacobian; with a
// sigma per point, r_i = (model(x_i; p) - y_i) / sigma_i and the Jacobian's rows divided alike,
// so that the sum of squares is chi-square. The local fit, the projected fits, the statistics and
// the global search all evaluate through it, so that what changes a residual (a weight, a
// parameter held fixed) changes it for all of them.
//
// It owns its model and its copy of the points, so one per thread may be evaluated at once;
// evaluations allocate nothing and never throw.
class ResidualModel {
 public:
  // model over the points of data, copied (Sigma empty or one positive value per point).
  ResidualModel(const PreciseModel& model, Observations data);

  int ParameterCount() const { return Map ? Map->FreeCount() : Model.ParameterCount(); }
  int PointCount() const { return static_cast<int>(X.size()); }
  Observations Data() const { return {X, Y, Sigma}; }
  // Whether the residuals are weighted by a sigma per point.
  bool Weighted() const { return !Sigma.empty(); }

  // The model's values at the points into values (PointCount values), NaN where it faults there.
  // True when no point faults.
  bool Values(std::span<const double> p, std::span<double> values);

  // The residuals into r (PointCount values), NaN where the model faults at a point, and, when
  // jacobian is not empty, the Jacobian dr_i/dp_j row-major into it (PointCount * ParameterCount
  // values). False where the model or, with a Jacobian asked for, one of its derivatives faults
  // at a point; the Jacobian is then unspecified.
  bool Residuals(std::span<const double> p, std::span<double> r, std::span<double> jacobian = {});

  // The residual sum of squares at p, with values as work space for PointCount values; NaN
  // where the model faults at a point.
  double Rss(std::span<const double> p, std::span<double> values);

  // The total sum of squares: of the y about their mean; weighted, of (y - mean) / sigma about
  // the mean weighted by 1 / sigma^2.
  double TotalSumOfSquares() const;

  // Whether x are the abscissas of its points, bit for bit.
  bool HasAbscissas(std::span<const double> x) const;

  // From here on the problem of other ordinates y and their sigma (empty, or one positive
  // value per point) at the same abscissas, unconstrained: what a new ResidualModel of its model
  // over {its X, y, sigma} would be, without compiling the model over the abscissas again.
  void SetOrdinates(std::span<const double> y, std::span<const double> sigma);

  // The same problem over every stride-th point (the points 0, stride, 2 stride, ...).
  ResidualModel Thinned(int stride) const;

  // From here on the parameters p of every evaluation are map's coordinates of its free
  // parameters (FreeCount values), and the Jacobian holds their columns, each times dv/du: so
  // the solvers, the statistics and the search fit the free parameters alone, inside their
  // bounds, and need to know nothing of either.
  void Constrain(ParameterMap map);
  const std::optional<ParameterMap>& Constraints() const { return Map; }

 private:
  bool MappedResiduals(std::span<const double> u, std::span<double> r, std::span<double> jacobian);
  // Divides the residuals and the Jacobian's rows (when given) by the points' sigma.
  void Weigh(std::span<double> r, std::span<double> jacobian) const;

  PreciseModel Model;
  std::vector<double> X, Y, Sigma;
  ModelColumns Columns;  // Model over X
  std::optional<ParameterMap> Map;
  std::vector<double> Full, FullJacobian, Slopes;  // the mapped evaluations' work space
};

// The residual sum of squares of model at p, infinite when the model faults there.
double ModelRss(ResidualModel& model, std::span<const double> p);

}  // namespace orvelle::refine
