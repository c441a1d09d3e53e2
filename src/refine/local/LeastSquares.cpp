#include "refine/local/LeastSquares.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "refine/local/GslHandles.h"
#include "refine/local/GslMultifit.h"
#include "refine/local/ScaledSvd.h"
#include "refine/model/ResidualModel.h"

namespace orvelle::refine {
namespace {

// After a step below this relative to every parameter the Jacobian has hardly changed: the next
// step may keep its decomposition.
constexpr double kSmallStep = 1e-6;

constexpr const char* kFaultsAtStart = "the model cannot be evaluated at the starting values";
constexpr const char* kNoDerivatives = "the derivatives are not finite at a data point";
constexpr const char* kWrongCount = "the starting values do not match the parameters";
constexpr const char* kFlatStart =
    "the model does not change with its parameters at the starting values";
constexpr const char* kTooFewPoints = "fewer points than parameters";
constexpr const char* kNoParameters = "the formula has no parameters";
constexpr const char* kNoSolver = "the solver could not start";

// What GSL's callbacks need: the model over the data's abscissas, the data, the counts of the
// run, room for one evaluation, and the last point where both the residuals and the Jacobian
// were computed. The solver asks again for what it was just given (its start, where the start
// was checked; the end of one pass is the start of the next and of the polish): those are read
// back, not recomputed.
struct Problem {
  explicit Problem(ResidualModel& model)
      : Model(model), Points(model.PointCount()), Values(Points) {
    Linear.Residuals.resize(Points);
    Linear.Jacobian.resize(Points * model.ParameterCount());
  }

  ResidualModel& Model;
  std::size_t Points;
  int Evaluations = 0;
  std::array<double, kMaxParameters> Point{};
  std::vector<double> Values;
  std::vector<double> LinearPoint;  // where Linear holds; empty: nowhere
  Linearisation Linear;

  std::span<const double> Load(const gsl_vector* p) {
    for (std::size_t k = 0; k < p->size; ++k) Point[k] = gsl_vector_get(p, k);
    return {Point.data(), p->size};
  }
  bool LinearAt(std::span<const double> p) const {
    return !LinearPoint.empty() && std::equal(p.begin(), p.end(), LinearPoint.begin(),
                                              LinearPoint.end());
  }
  double Rss(std::span<const double> p) { return Model.Rss(p, Values); }
  // The residuals and the Jacobian at p into Linear, counted as one evaluation; false where a
  // value or a derivative faults.
  bool Linearise(std::span<const double> p) {
    ++Evaluations;
    LinearPoint.clear();
    if (!Model.Residuals(p, Linear.Residuals, Linear.Jacobian)) return false;
    LinearPoint.assign(p.begin(), p.end());
    return true;
  }
  double LinearRss() const { return SumOfSquares(Linear.Residuals); }
};

int Residuals(const gsl_vector* p, void* context, gsl_vector* f) {
  auto& problem = *static_cast<Problem*>(context);
  const std::span<const double> point = problem.Load(p);
  const bool known = problem.LinearAt(point);
  if (!known) {
    ++problem.Evaluations;
    problem.Model.Residuals(point, problem.Values);  // NaN where it faults
  }
  for (std::size_t i = 0; i < problem.Points; ++i) {
    double r = known ? problem.Linear.Residuals[i] : problem.Values[i];
    if (!(std::fabs(r) <= kFaultResidual)) r = kFaultResidual;
    gsl_vector_set(f, i, r);
  }
  return GSL_SUCCESS;
}

// Copies the problem's Jacobian rows into jacobian.
void StoreJacobian(const Problem& problem, gsl_matrix* jacobian) {
  const std::size_t p = jacobian->size2;
  for (std::size_t i = 0; i < jacobian->size1; ++i) {
    std::copy_n(problem.Linear.Jacobian.data() + i * p, p, jacobian->data + i * jacobian->tda);
  }
}

int Jacobian(const gsl_vector* p, void* context, gsl_matrix* jacobian) {
  auto& problem = *static_cast<Problem*>(context);
  const std::span<const double> point = problem.Load(p);
  if (!problem.LinearAt(point) && !problem.Linearise(point)) return GSL_EDOM;
  StoreJacobian(problem, jacobian);
  return GSL_SUCCESS;
}

// How one solver pass ended.
enum class PassEnd { Converged, Stopped, Limit, Failed };

// One solver pass from x (updated to where the pass ends) with at most budget iterations.
PassEnd RunPass(Problem& problem, gsl_multifit_nlinear_fdf& fdf, bool accelerate,
                std::vector<double>& x, int budget, const RefineOptions& options,
                RefineResult& result) {
  gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
  parameters.trs = accelerate ? gsl_multifit_nlinear_trs_lmaccel : gsl_multifit_nlinear_trs_lm;
  parameters.scale = gsl_multifit_nlinear_scale_more;
  parameters.solver = gsl_multifit_nlinear_solver_qr;
  GslWorkspace w(gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters,
                                         problem.Points, x.size()));
  if (!w) return PassEnd::Failed;
  gsl_vector_view start = gsl_vector_view_array(x.data(), x.size());
  if (gsl_multifit_nlinear_init(&start.vector, &fdf, w.get()) != GSL_SUCCESS) {
    result.Reason = kNoDerivatives;
    return PassEnd::Failed;
  }
  PassEnd end = PassEnd::Limit;
  for (int iteration = 0; iteration < budget; ++iteration) {
    if (options.StopRequested && options.StopRequested()) {
      end = PassEnd::Stopped;
      break;
    }
    const int status = gsl_multifit_nlinear_iterate(w.get());
    if (status == GSL_ENOPROG) {  // no step lowers the RSS: as far as double precision goes
      end = PassEnd::Converged;
      break;
    }
    ++result.Iterations;
    if (status != GSL_SUCCESS) {
      result.Reason = status == GSL_EDOM ? kNoDerivatives : gsl_strerror(status);
      end = PassEnd::Failed;
      break;
    }
    if (options.Progress) {
      double rss;
      gsl_blas_ddot(gsl_multifit_nlinear_residual(w.get()), gsl_multifit_nlinear_residual(w.get()),
                    &rss);
      options.Progress({result.Iterations, rss});
    }
    int info = 0;
    if (gsl_multifit_nlinear_test(options.ParameterTolerance, options.GradientTolerance,
                                  options.FunctionTolerance, &info, w.get()) == GSL_SUCCESS) {
      end = PassEnd::Converged;
      break;
    }
  }
  const gsl_vector* position = gsl_multifit_nlinear_position(w.get());
  for (std::size_t k = 0; k < x.size(); ++k) x[k] = gsl_vector_get(position, k);
  return end;
}

// The residuals and the Jacobian at x in the problem's linearisation, and their sum of squares.
// False where the model or a derivative faults.
bool Linearise(Problem& problem, std::span<const double> x, double& rss) {
  if (!problem.LinearAt(x) && !problem.Linearise(x)) return false;
  rss = problem.LinearRss();
  return std::isfinite(rss);
}

// Decomposes the problem's linearisation, with jacobian and residual as work space.
void Decompose(const Problem& problem, ScaledSvd& svd, gsl_matrix* jacobian,
               gsl_vector* residual) {
  StoreJacobian(problem, jacobian);
  for (std::size_t i = 0; i < problem.Points; ++i) {
    gsl_vector_set(residual, i, problem.Linear.Residuals[i]);
  }
  svd.Decompose(jacobian, residual);
}

// J^T r of the problem's linearisation, summed in long double: at the minimum its terms cancel,
// and their rounding in double would decide where the steps stop.
void Gradient(const Problem& problem, std::span<double> gradient) {
  const std::size_t p = gradient.size();
  std::array<long double, kMaxParameters> sum{};
  for (std::size_t i = 0; i < problem.Points; ++i) {
    const long double r = problem.Linear.Residuals[i];
    const double* row = problem.Linear.Jacobian.data() + i * p;
    for (std::size_t k = 0; k < p; ++k) sum[k] += row[k] * r;
  }
  for (std::size_t k = 0; k < p; ++k) gradient[k] = static_cast<double>(sum[k]);
}

// Whether the start, linearised (false where that faulted), has some derivative that is not 0;
// a Jacobian of zeros gives no direction at all. Sets reason when the start cannot be refined.
bool StartHasDirection(const Problem& problem, bool linearised, std::string& reason) {
  if (!linearised) {
    reason = kNoDerivatives;
    return false;
  }
  const bool moves = std::any_of(problem.Linear.Jacobian.begin(), problem.Linear.Jacobian.end(),
                                 [](double d) { return d != 0; });
  if (!moves) reason = kFlatStart;
  return moves;
}

// Gauss-Newton steps from x, taken while they shrink. The trust region accepts a step by
// comparing sums of squares, which near the minimum differ by rounding noise alone, so it stops
// about sqrt(epsilon) short of the minimum in the parameters; the linearised problem, solved by
// SVD with the columns scaled, reaches what double precision allows. Once the steps are small
// the Jacobian hardly changes, so they keep its decomposition and take only the gradient anew
// (on large-residual problems they converge linearly, and a new gradient buys as much as a new
// decomposition would); where such a step fails, one from a new decomposition is tried before
// giving up. A step may raise the RSS by rounding (kRoundingRss): with small residuals on large
// values (Lanczos3) that rounding is far above 1e-12 relative. Directions the data leave free
// are not moved; a step that no longer changes the parameters beyond their last digits is the
// last. Returns the number of steps taken.
int Polish(Problem& problem, std::vector<double>& x, int maxSteps) {
  const std::size_t n = problem.Points, p = x.size();
  const GslMatrix jacobian = NewMatrix(n, p);
  const GslVector residual = NewVector(n);
  ScaledSvd svd(n, p);
  std::vector<double> step(p), trial(p), gradient(p);
  double rss;
  if (!Linearise(problem, x, rss)) return 0;
  bool decomposedHere = false;  // whether svd is of the Jacobian at x
  double size = 0;
  const auto freshStep = [&] {
    Decompose(problem, svd, jacobian.get(), residual.get());
    size = svd.Step(step);
    decomposedHere = true;
  };
  freshStep();
  double previous = std::numeric_limits<double>::infinity();
  int steps = 0;
  while (steps < maxSteps) {
    bool negligible = true, small = true;
    for (std::size_t k = 0; k < p; ++k) {
      trial[k] = x[k] + step[k];
      negligible = negligible && std::fabs(step[k]) <= kNegligibleStep * std::fabs(x[k]);
      small = small && std::fabs(step[k]) <= kSmallStep * std::fabs(x[k]);
    }
    double trialRss;
    if (!(size < previous) || !Linearise(problem, trial, trialRss) ||
        !(trialRss <= rss * (1 + kRoundingRss))) {
      // A kept decomposition's J^T J loses what the QR keeps on an ill-conditioned problem.
      double current;
      if (decomposedHere || !Linearise(problem, x, current)) break;
      freshStep();
      continue;
    }
    x = trial;
    rss = std::min(rss, trialRss);
    previous = size;
    ++steps;
    if (negligible) break;
    if (small) {
      Gradient(problem, gradient);
      size = svd.GradientStep(gradient, step);
      decomposedHere = false;
    } else {
      freshStep();
    }
  }
  return steps;
}

}  // namespace

const char* StatusWord(RefineStatus status) {
  switch (status) {
    case RefineStatus::Converged:
      return "converged";
    case RefineStatus::NotImproved:
      return "not improved";
    case RefineStatus::Stopped:
      return "stopped";
    case RefineStatus::IterationLimit:
      return "iteration limit";
    case RefineStatus::Failed:
      return "failed";
    case RefineStatus::Skipped:
      return "skipped";
  }
  return "";
}

std::string StatusText(const RefineResult& result) {
  const bool reasoned =
      result.Status == RefineStatus::Failed || result.Status == RefineStatus::Skipped;
  return reasoned ? std::string(StatusWord(result.Status)) + ": " + result.Reason
                  : StatusWord(result.Status);
}

RefineResult RefineLeastSquares(ResidualModel& model, std::span<const double> start,
                                const RefineOptions& options) {
  KeepGslErrorHandlerOff();

  RefineResult result;
  result.Parameters.assign(start.begin(), start.end());
  if (static_cast<int>(start.size()) != model.ParameterCount()) {
    result.Reason = kWrongCount;
    result.StartRss = result.Rss = std::numeric_limits<double>::quiet_NaN();
    return result;
  }
  Problem problem(model);
  const std::size_t points = problem.Points;
  // Where the refinement can begin, the start's linearisation gives its RSS too, the same as its
  // values alone give; only where it faults do the values alone say whether the model or a
  // derivative does.
  const bool refinable = !start.empty() && points >= start.size();
  const bool linearised = refinable && problem.Linearise(start);
  result.StartRss = linearised ? problem.LinearRss() : problem.Rss(start);
  result.Rss = result.StartRss;
  if (std::isnan(result.StartRss)) {
    result.Reason = kFaultsAtStart;
    return result;
  }
  if (points < start.size()) {
    result.Reason = kTooFewPoints;
    return result;
  }
  if (!start.empty() && !StartHasDirection(problem, linearised, result.Reason)) return result;

  gsl_multifit_nlinear_fdf fdf{};
  fdf.f = Residuals;
  fdf.df = Jacobian;
  fdf.fvv = nullptr;  // geodesic acceleration takes its second derivatives from GSL
  fdf.n = points;
  fdf.p = start.size();
  fdf.params = &problem;

  std::vector<double> x(start.begin(), start.end());
  PassEnd end = PassEnd::Failed;
  if (!start.empty()) {
    // Geodesic acceleration carries the steps along curved valleys far from the minimum;
    // plain Levenberg-Marquardt takes over where that does not converge.
    end = RunPass(problem, fdf, true, x, options.MaxIterations / 2, options, result);
    if (end == PassEnd::Limit) {
      end = RunPass(problem, fdf, false, x, options.MaxIterations - result.Iterations, options,
                    result);
    }
    if (end == PassEnd::Converged) {
      result.Iterations += Polish(problem, x, kPolishSteps);
    }
  }
  result.Evaluations = problem.Evaluations;

  const double rss = problem.LinearAt(x) ? problem.LinearRss() : problem.Rss(x);
  // A failed pass keeps the start: its end point is suspect.
  const bool better = end != PassEnd::Failed &&
                      rss <= result.StartRss * (1 + options.RssTolerance);  // false for NaN
  if (better) {
    result.Improved = rss < result.StartRss;
    result.Parameters = x;
    result.Rss = rss;
  }
  if (problem.LinearAt(result.Parameters)) result.AtParameters = std::move(problem.Linear);
  switch (end) {
    case PassEnd::Converged:
      result.Status = better ? RefineStatus::Converged : RefineStatus::NotImproved;
      break;
    case PassEnd::Stopped:
      result.Status = RefineStatus::Stopped;
      break;
    case PassEnd::Limit:
      result.Status = better ? RefineStatus::IterationLimit : RefineStatus::NotImproved;
      break;
    case PassEnd::Failed:
      if (result.Reason.empty()) result.Reason = start.empty() ? kNoParameters : kNoSolver;
      result.Status = RefineStatus::Failed;
      break;
  }
  if (options.StartIsFit && result.Status != RefineStatus::Failed) {
    if (result.Status == RefineStatus::NotImproved) result.Status = RefineStatus::Converged;
    result.Improved = true;
  }
  return result;
}

}  // namespace orvelle::refine
