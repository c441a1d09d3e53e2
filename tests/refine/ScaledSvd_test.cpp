#include "refine/local/ScaledSvd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "refine/local/GslHandles.h"

namespace orvelle::refine {
namespace {

struct LinearProblem {
  const char* name;
  std::vector<std::vector<double>> rows;  // the Jacobian
  std::vector<double> residual;
};

// Columns of very different sizes, as scaling meets them; the last case has a column that is
// twice another, so one direction is free and both steps must leave it out.
const LinearProblem kProblems[] = {
    {"full rank",
     {{1, 0.5e3, 2e-4}, {1, 1.5e3, 1e-4}, {1, 2.5e3, 7e-4}, {1, 3.5e3, 3e-4}, {1, 4.5e3, 9e-4}},
     {0.3, -0.1, 0.4, -0.2, 0.05}},
    {"dependent columns",
     {{1, 2, 0.5}, {2, 4, -1}, {3, 6, 0.25}, {4, 8, 2}, {5, 10, -0.75}},
     {1, -2, 0.5, 0.25, -1}},
};

class ScaledSvdTest : public testing::TestWithParam<LinearProblem> {};

// With the gradient J^T r of the decomposed point itself, the Newton step is the Gauss-Newton
// step: the kept decomposition solves the same linearised problem by the normal equations.
TEST_P(ScaledSvdTest, GradientStepAtTheDecomposedPointIsTheGaussNewtonStep) {
  const LinearProblem& problem = GetParam();
  const std::size_t n = problem.rows.size(), p = problem.rows[0].size();
  const GslMatrix jacobian = NewMatrix(n, p);
  const GslVector residual = NewVector(n);
  std::vector<double> gradient(p, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    gsl_vector_set(residual.get(), i, problem.residual[i]);
    for (std::size_t k = 0; k < p; ++k) {
      gsl_matrix_set(jacobian.get(), i, k, problem.rows[i][k]);
      gradient[k] += problem.rows[i][k] * problem.residual[i];
    }
  }
  ScaledSvd svd(n, p);
  svd.Decompose(jacobian.get(), residual.get());
  std::vector<double> gaussNewton(p), newton(p);
  const double gaussNewtonSize = svd.Step(gaussNewton);
  const double newtonSize = svd.GradientStep(gradient, newton);
  EXPECT_NEAR(newtonSize, gaussNewtonSize, 1e-12 * gaussNewtonSize);
  for (std::size_t k = 0; k < p; ++k) {
    EXPECT_NEAR(newton[k], gaussNewton[k], 1e-12 * std::fabs(gaussNewton[k]) + 1e-300) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Problems, ScaledSvdTest, testing::ValuesIn(kProblems),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

}  // namespace
}  // namespace orvelle::refine
