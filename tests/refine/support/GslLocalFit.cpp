/*
 * Fits a LeastSquaresModel with GSL's nonlinear trust-region solver. GSL calls the two
 * static-style callbacks, which reach the model through the Problem passed as params and turn
 * model faults into numbers the solver can digest. GslLocalFit measures the RSS itself before and
 * after, and returns the end point only if it is no worse than the start.
 */
#include "GslLocalFit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvelle::refine::testing {
namespace {

// Running into this limit ends the loop without setting Converged.
constexpr int kMaxIterations = 400;
// A residual that makes the trust region reject a step into a faulting region.
constexpr double kFaultResidual = 1e100;

struct Problem {
  LeastSquaresModel* Model;
  // Scratch space shared by both callbacks, one entry per data point.
  std::vector<double> R;
};

int Residuals(const gsl_vector* p, void* data, gsl_vector* f) {
  auto& problem = *static_cast<Problem*>(data);
  const std::span<const double> params(p->data, p->size);
  if (!problem.Model->Residuals(params, problem.R, {})) {
    // Reporting success keeps the solver going. The square of the fault residual, 1e200, still
    // fits in a double, so the sum of squares stays finite.
    gsl_vector_set_all(f, kFaultResidual);
    return GSL_SUCCESS;
  }
  for (std::size_t i = 0; i < problem.R.size(); ++i) gsl_vector_set(f, i, problem.R[i]);
  return GSL_SUCCESS;
}

int Jacobian(const gsl_vector* p, void* data, gsl_matrix* jacobian) {
  auto& problem = *static_cast<Problem*>(data);
  const std::span<const double> params(p->data, p->size);
  // Row-major with no padding when tda equals the column count, as GSL allocates it.
  const std::span<double> rows(jacobian->data, jacobian->size1 * jacobian->tda);
  // The model writes rows without gaps, so a padded matrix cannot be handed to it; that case and a
  // fault both give a zero Jacobian.
  if (jacobian->tda != jacobian->size2 || !problem.Model->Residuals(params, problem.R, rows)) {
    gsl_matrix_set_zero(jacobian);
  }
  return GSL_SUCCESS;
}

}  // namespace

LocalFitResult GslLocalFit(LeastSquaresModel& model, std::span<const double> start,
                           const std::atomic<bool>& stop) {
  LocalFitResult result;
  result.Parameters.assign(start.begin(), start.end());
  result.Rss = ModelRss(model, start);
  const std::size_t n = model.ParameterCount();
  const std::size_t m = model.PointCount();
  // A faulting start, fewer points than parameters or no parameters at all returns the start
  // unchanged, before anything is allocated.
  if (!std::isfinite(result.Rss) || m < n || n == 0) return result;

  Problem problem{&model, std::vector<double>(m)};
  gsl_multifit_nlinear_fdf fdf{};
  fdf.f = Residuals;
  fdf.df = Jacobian;
  fdf.n = m;
  fdf.p = n;
  fdf.params = &problem;
  gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
  parameters.scale = gsl_multifit_nlinear_scale_more;
  gsl_multifit_nlinear_workspace* work =
      gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, m, n);
  gsl_vector_const_view x0 = gsl_vector_const_view_array(start.data(), n);
  gsl_multifit_nlinear_init(&x0.vector, &fdf, work);
  for (int iteration = 0; iteration < kMaxIterations && !stop.load(); ++iteration) {
    const int status = gsl_multifit_nlinear_iterate(work);
    if (status == GSL_ENOPROG) result.Converged = true;  // no step lowers the RSS any more
    if (status != GSL_SUCCESS) break;
    int info = 0;
    // The tolerances lie below a double's relative spacing of about 2.2e-16 times 10, so the fit
    // runs until steps or gradient practically vanish.
    if (gsl_multifit_nlinear_test(1e-15, 1e-15, 0, &info, work) == GSL_SUCCESS) {
      result.Converged = true;
      break;
    }
  }
  const gsl_vector* x = gsl_multifit_nlinear_position(work);
  // x points into the workspace, so the values are copied out before it is freed.
  const std::vector<double> end(x->data, x->data + n);
  const double rss = ModelRss(model, end);
  // A NaN RSS fails this comparison, and the start stands.
  if (rss <= result.Rss) {
    result.Parameters = end;
    result.Rss = rss;
  }
  gsl_multifit_nlinear_free(work);
  return result;
}

void TurnGslErrorHandlerOff() { gsl_set_error_handler_off(); }

}  // namespace orvelle::refine::testing
