// Weighted fits of realistic data against an independent weighted least-squares computation: a
// Gauss-Newton iteration in long double with the models' derivatives written out by hand, and the
// covariance (J^T W J)^-1 from its own elimination.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "refine/Solve.h"

namespace orvelle::refine {
namespace {

using Real = long double;
// All models here have three parameters, so vectors and matrices can have a fixed size.
constexpr int kP = 3;
using Vector = std::array<Real, kP>;
using Matrix = std::array<Vector, kP>;

// The model's value at x and its gradient in the three parameters.
using Model = std::function<Real(Real x, const Vector& p, Vector& gradient)>;

// The covariance is kept unscaled, so one reference serves both sigma modes.
struct Reference {
  Vector p;
  Real chiSquare;
  Matrix inverse;  // (J^T W J)^-1
};

// Gauss-Jordan elimination with row pivoting: the steps that make a diagonal turn the identity in
// b into the inverse, up to the pivots. The matrix must not be singular, as its pivots are
// divisors. It is taken by value because the elimination overwrites it.
Matrix Inverse(Matrix a) {
  Matrix b{};
  for (int i = 0; i < kP; ++i) b[i][i] = 1;
  for (int c = 0; c < kP; ++c) {
    int pivot = c;
    for (int r = c + 1; r < kP; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    }
    // Both matrices swap the same rows, or b would no longer match a.
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (int r = 0; r < kP; ++r) {
      if (r == c) continue;
      // The factor is saved before the loop, which changes a[r][c] itself.
      const Real f = a[r][c] / a[c][c];
      for (int k = 0; k < kP; ++k) a[r][k] -= f * a[c][k], b[r][k] -= f * b[c][k];
    }
  }
  // The pivots were not scaled to 1 on the way, so each row is divided by its own here.
  for (int r = 0; r < kP; ++r) {
    for (int k = 0; k < kP; ++k) b[r][k] /= a[r][r];
  }
  return b;
}

// Gauss-Newton from a start near the answer, to the digits long double gives.
Reference ReferenceFit(const Model& model, const std::vector<double>& x,
                       const std::vector<double>& y, const std::vector<double>& sigma, Vector p) {
  Reference ref{};
  // There is no convergence test: the count is fixed, and a start near the answer is relied on.
  // For a model linear in its parameters the first step already lands on the answer, up to
  // rounding.
  for (int iteration = 0; iteration < 200; ++iteration) {
    Matrix normal{};
    Vector gradientSum{};
    ref.chiSquare = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      Vector g;
      // The residual is data minus model, so the step below is added to p.
      const Real r = (y[i] - model(x[i], p, g)) / sigma[i];
      ref.chiSquare += r * r;
      for (int j = 0; j < kP; ++j) {
        // r already holds one division by sigma and g gets the other, giving the weight 1/sigma^2.
        // With g = 3, sigma = 2 and a difference of 4 the term is 1.5 * 2 = 3.
        gradientSum[j] += g[j] / sigma[i] * r;
        for (int k = 0; k < kP; ++k) normal[j][k] += g[j] * g[k] / (sigma[i] * sigma[i]);
      }
    }
    ref.inverse = Inverse(normal);
    for (int j = 0; j < kP; ++j) {
      // The step uses sums finished before p changes, so updating p in place is harmless.
      for (int k = 0; k < kP; ++k) p[j] += ref.inverse[j][k] * gradientSum[k];
    }
  }
  // chiSquare and inverse were taken just before the last step, which at convergence differs from
  // p only by rounding.
  ref.p = p;
  return ref;
}

// The formula and the hand-written model must be the same function with parameters in the order a,
// b, c. The start serves the reference alone; Solve begins from ones.
struct Case {
  const char* name;
  const char* formula;
  Model model;
  std::vector<double> x, y, sigma;
  Vector start;
};

std::vector<double> Sqrt(const std::vector<double>& counts) {
  std::vector<double> sigma;
  for (const double n : counts) sigma.push_back(std::sqrt(n));
  return sigma;
}

// The absolute value keeps sigma from going negative with y. A reading of 0.236 at 5% gets 0.0118,
// while a zero reading would get a zero sigma.
std::vector<double> Percent(const std::vector<double>& y, double percent) {
  std::vector<double> sigma;
  for (const double v : y) sigma.push_back(std::fabs(v) * percent / 100);
  return sigma;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // Counts of a decaying source over a background every 15 s, sigma sqrt(n).
  const std::vector<double> counts = {1012, 745, 563, 421, 336, 249, 205, 162, 128,
                                      111,  96,  80,  73,  67,  58,  61,  54,  50};
  std::vector<double> t;
  // Eighteen counts give times from 0 to 255.
  for (std::size_t i = 0; i < counts.size(); ++i) t.push_back(15.0 * i);
  cases.push_back({"counts",
                   "a*exp(-b*x)+c",
                   [](Real x, const Vector& p, Vector& g) {
                     const Real e = std::exp(-p[1] * x);
                     // The derivatives in a, b and c; the minus sign comes from the exponent -b *
                     // x.
                     g = {e, -p[0] * x * e, 1};
                     return p[0] * e + p[2];
                   },
                   t,
                   counts,
                   Sqrt(counts),
                   {1000, 0.02, 50}});
  // A Michaelis-Menten rate with a 5% relative error, sigma proportional to y (a c offset too).
  const std::vector<double> s = {0.02, 0.06, 0.11, 0.22, 0.56, 1.1, 2.2, 4.5, 9.0};
  const std::vector<double> v = {0.0196, 0.0521, 0.0837, 0.129, 0.181, 0.205, 0.221, 0.229, 0.236};
  cases.push_back({"sigma proportional to y",
                   "a*x/(b+x)+c",
                   [](Real x, const Vector& p, Vector& g) {
                     const Real d = p[1] + x;
                     // The derivative in b is -a x / (b + x)^2, as b stands in the denominator.
                     g = {x / d, -p[0] * x / (d * d), 1};
                     return p[0] * x / d + p[2];
                   },
                   s,
                   v,
                   Percent(v, 5),
                   {0.24, 0.1, 0}});
  // A thermocouple's calibration, each reading with the stated accuracy of its range.
  const std::vector<double> temperature = {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500};
  const std::vector<double> volts = {0.01,  2.03,  4.11,  6.17,  8.12, 10.17,
                                     12.24, 14.27, 16.38, 18.44, 20.62};
  // One sigma per reading: 0.02 up to 100, 0.05 up to 300 and 0.1 above.
  const std::vector<double> stated = {0.02, 0.02, 0.02, 0.05, 0.05, 0.05, 0.05, 0.1, 0.1, 0.1, 0.1};
  cases.push_back({"stated sigma",
                   "a+b*x+c*x*x",
                   [](Real x, const Vector& p, Vector& g) {
                     // The gradient does not depend on p, so this case is a linear fit.
                     g = {1, x, x * x};
                     return p[0] + p[1] * x + p[2] * x * x;
                   },
                   temperature,
                   volts,
                   stated,
                   {0, 0.04, 0}});
  return cases;
}

TEST(WeightedReference, RealisticDataAgreeToTenDigitsInBothCovarianceModes) {
  for (const Case& c : Cases()) {
    const Reference ref = ReferenceFit(c.model, c.x, c.y, c.sigma, c.start);
    // The three cases leave 15, 6 and 8 degrees of freedom.
    const int dof = static_cast<int>(c.x.size()) - kP;
    for (const bool absolute : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (absolute ? ", absolute" : ", relative"));
      FitProblem problem{c.formula, {}, {}};
      const char* names[] = {"a", "b", "c"};
      // Every parameter starts at 1, not at the reference's start, so the two computations reach
      // the minimum by separate ways.
      for (int k = 0; k < kP; ++k) problem.Parameters.push_back({names[k], 1});
      for (std::size_t i = 0; i < c.x.size(); ++i)
        problem.Data.Add(c.x[i], c.y[i], true, c.sigma[i]);
      FitOptions options;
      options.AbsoluteSigma = absolute;
      const FitSummary s = Solve(problem, options);
      ASSERT_EQ(s.Refined.Result.Status, RefineStatus::Converged);
      const FitStatistics& st = *s.Refined.Statistics;
      EXPECT_NEAR(st.Rss, ref.chiSquare, 1e-9 * ref.chiSquare);
      // Relative sigma multiply the variances by the reduced chi-square; absolute sigma leave them
      // as they are.
      const Real scale = absolute ? 1 : ref.chiSquare / dof;
      for (int k = 0; k < kP; ++k) {
        const double value = static_cast<double>(ref.p[k]);
        // The root is taken in long double and rounded to double only for the comparison.
        const double error = static_cast<double>(std::sqrt(scale * ref.inverse[k][k]));
        EXPECT_NEAR(s.Refined.Result.Parameters[k], value, 1e-10 * std::fabs(value)) << k;
        ASSERT_TRUE(st.Errors[k].StdError) << k;
        EXPECT_NEAR(*st.Errors[k].StdError, error, 1e-10 * error) << k;
      }
    }
  }
}

}  // namespace
}  // namespace orvelle::refine
