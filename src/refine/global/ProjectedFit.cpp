/*
 * Minimises the residual sum of squares over the nonlinear parameters alone, with the separable
 * ones solved again by linear least squares at each new trial. Fit gives GSL's trust region two
 * callbacks that share the ProjectedFit passed as params. The residual callback leaves the full
 * parameter set and the decomposition in that instance, and the Jacobian callback reuses them when
 * asked about the same theta. The point where GSL ends is solved once more, and it replaces the
 * start only if its RSS in the full model is no higher.
 */
#include "refine/global/ProjectedFit.h"

#include <gsl/gsl_multifit_nlinear.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "refine/local/GslMultifit.h"
#include "refine/local/LeastSquares.h"

namespace orvelle::refine {

// GSL's callbacks, with the fit as their parameter.
struct ProjectedCallbacks {
  // Solves the separable parameters at the nonlinear values theta.
  static bool Solve(ProjectedFit& fit, const gsl_vector* theta) {
    for (std::size_t j = 0; j < fit.Nonlinear.size(); ++j) {
      fit.Parameters[fit.Nonlinear[j]] = gsl_vector_get(theta, j);
    }
    // Solved is set together with Parameters because Holds relies on the pair; after a failed
    // solve the separable entries may be half written, and the false flag forces a new solve.
    fit.Solved = std::isfinite(fit.Projection.Solve(fit.Parameters));
    return fit.Solved;
  }
  // Tells whether the last solve was at this theta. The comparison is exact on purpose: the
  // residuals and singular vectors kept in Projection belong to that one point, not to its
  // neighbours.
  static bool Holds(const ProjectedFit& fit, const gsl_vector* theta) {
    if (!fit.Solved) return false;
    for (std::size_t j = 0; j < fit.Nonlinear.size(); ++j) {
      if (fit.Parameters[fit.Nonlinear[j]] != gsl_vector_get(theta, j)) return false;
    }
    return true;
  }
  static int Residuals(const gsl_vector* theta, void* data, gsl_vector* f) {
    auto& fit = *static_cast<ProjectedFit*>(data);
    // A fault still reports success, with one constant in each residual, so that GSL judges the
    // trial by its cost; an error status would end the loop in Fit.
    if (!Holds(fit, theta) && !Solve(fit, theta)) {
      gsl_vector_set_all(f, kFaultResidual);
      return GSL_SUCCESS;
    }
    const std::vector<double>& r = fit.Projection.ProjectedResiduals();
    for (std::size_t i = 0; i < r.size(); ++i) gsl_vector_set(f, i, r[i]);
    return GSL_SUCCESS;
  }
  static int Jacobian(const gsl_vector* theta, void* data, gsl_matrix* jacobian) {
    auto& fit = *static_cast<ProjectedFit*>(data);
    const std::size_t n = fit.Model.ParameterCount();
    const std::size_t q = fit.Nonlinear.size();
    // Solve has to come first: the model's Jacobian is taken at Parameters, which must already
    // hold the separable values that belong to theta.
    if ((!Holds(fit, theta) && !Solve(fit, theta)) ||
        !fit.Model.Residuals(fit.Parameters, fit.Residuals, fit.Jacobian)) {
      gsl_matrix_set_zero(jacobian);
      return GSL_SUCCESS;
    }
    // Picks the nonlinear columns out of the row-major Jacobian. With n = 3 and Nonlinear = {0,
    // 2}, row 1 copies elements 3 and 5 into elements 2 and 3 of Reduced.
    for (std::size_t i = 0; i < fit.Residuals.size(); ++i) {
      for (std::size_t j = 0; j < q; ++j) {
        fit.Reduced[i * q + j] = fit.Jacobian[i * n + fit.Nonlinear[j]];
      }
    }
    fit.Projection.ProjectOut(fit.Reduced, static_cast<int>(q));
    for (std::size_t i = 0; i < fit.Residuals.size(); ++i) {
      for (std::size_t j = 0; j < q; ++j) gsl_matrix_set(jacobian, i, j, fit.Reduced[i * q + j]);
    }
    return GSL_SUCCESS;
  }
};

ProjectedFit::ProjectedFit(ResidualModel& model, std::vector<int> linear,
                           std::vector<int> nonlinear)
    : Model(model),
      Nonlinear(std::move(nonlinear)),
      Projection(model, std::move(linear)),
      Parameters(model.ParameterCount()),
      Residuals(model.PointCount()),
      Jacobian(std::size_t(model.PointCount()) * model.ParameterCount()),
      Reduced(std::size_t(model.PointCount()) * Nonlinear.size()) {}

ProjectedFit::~ProjectedFit() = default;

LocalFitResult ProjectedFit::Fit(std::span<const double> start, const std::atomic<bool>& stop,
                                 int maxIterations) {
  LocalFitResult result;
  Parameters.assign(start.begin(), start.end());
  // GSL's first residuals are at the start again: they are read from this solve.
  Solved = std::isfinite(Projection.Solve(Parameters));
  // The solved start is the result to beat, so the early returns below still hand back a full
  // parameter set.
  result.Parameters = Parameters;
  // The projection's own RSS can be far below the model's where the solved values cancel y out:
  // the end is compared with the start's RSS in the full model.
  result.Rss = Solved ? ModelRss(Model, Parameters) : std::numeric_limits<double>::infinity();
  const std::size_t m = Model.PointCount();
  const std::size_t q = Nonlinear.size();
  // Without nonlinear parameters the linear solve is the whole fit, and GSL accepts no problem
  // with fewer points than parameters.
  if (!std::isfinite(result.Rss) || q == 0 || m < q) {
    result.Converged = std::isfinite(result.Rss);
    return result;
  }
  std::vector<double> theta;
  for (int k : Nonlinear) theta.push_back(start[k]);

  gsl_multifit_nlinear_fdf fdf{};
  fdf.f = ProjectedCallbacks::Residuals;
  fdf.df = ProjectedCallbacks::Jacobian;
  fdf.n = m;
  fdf.p = q;
  fdf.params = this;
  // One workspace for every fit of this instance: the init below starts it afresh.
  if (!Work) {
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.scale = gsl_multifit_nlinear_scale_more;
    Work.reset(gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, m, q));
    if (!Work) return result;
  }
  gsl_multifit_nlinear_workspace* work = Work.get();
  gsl_vector_const_view x0 = gsl_vector_const_view_array(theta.data(), q);
  if (gsl_multifit_nlinear_init(&x0.vector, &fdf, work) != GSL_SUCCESS) return result;
  for (int iteration = 0; iteration < maxIterations && !stop.load(); ++iteration) {
    const int status = gsl_multifit_nlinear_iterate(work);
    if (status == GSL_ENOPROG) result.Converged = true;  // no step lowers the RSS any more
    if (status != GSL_SUCCESS) break;
    int info = 0;
    if (gsl_multifit_nlinear_test(kParameterTolerance, kGradientTolerance, 0, &info, work) ==
        GSL_SUCCESS) {
      result.Converged = true;
      break;
    }
  }
  const gsl_vector* end = gsl_multifit_nlinear_position(work);
  // The last callback may have been at a rejected trial, so Parameters need not belong to the end
  // position until this solve.
  const double rss = ProjectedCallbacks::Solve(*this, end)
                         ? ModelRss(Model, Parameters)
                         : std::numeric_limits<double>::infinity();
  if (rss <= result.Rss) {
    result.Rss = rss;
    result.Parameters = Parameters;
  }
  return result;
}

}  // namespace orvelle::refine
