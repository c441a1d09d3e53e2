#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace orvelle::refine {

// A least-squares problem as the global search sees it: residuals r_i(p) of PointCount points
// in ParameterCount parameters, with their Jacobian. One model is used by one thread at a time.
class LeastSquaresModel {
 public:
  virtual ~LeastSquaresModel() = default;
  virtual int ParameterCount() const = 0;
  virtual int PointCount() const = 0;
  // Writes the residuals into r (PointCount values) and, when jacobian is not empty, the
  // Jacobian dr_i/dp_j row-major into it (PointCount * ParameterCount values). False when the
  // model faults at p (a domain error, a value that is not finite); r and jacobian are then
  // unspecified. Never throws.
  virtual bool Residuals(std::span<const double> p, std::span<double> r,
                         std::span<double> jacobian) = 0;
};

// Makes an independent model of the same problem, one per worker thread, over every stride-th
// point (the points 0, stride, 2 stride, ...; stride 1: all of them). The sampling ranks its
// samples on a thinned copy of large data.
using ModelFactory = std::function<std::unique_ptr<LeastSquaresModel>(int stride)>;

struct LocalFitResult {
  std::vector<double> Parameters;  // where the fit ended, or the start when it failed at once
  double Rss = 0;                  // of Parameters; infinite when the model faults there
  bool Converged = false;
};

// A local least-squares fit (Levenberg-Marquardt) of model from start. It polls stop and ends
// early with its best parameters when stop is set. Called from several threads at once, each
// with its own model, so it keeps no shared state.
using LocalFit = std::function<LocalFitResult(
    LeastSquaresModel& model, std::span<const double> start, const std::atomic<bool>& stop)>;

// The residual sum of squares of model at p, infinite when the model faults there.
double ModelRss(LeastSquaresModel& model, std::span<const double> p);

// The sum of the squares of values, added left to right in double: every sum of squares of the
// refinement and the search is this one, so that the same residuals give the same bits whichever
// path computed them.
inline double SumOfSquares(std::span<const double> values) {
  double sum = 0;
  for (const double v : values) sum += v * v;
  return sum;
}

}  // namespace orvelle::refine
