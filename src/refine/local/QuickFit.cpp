#include "refine/local/QuickFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "refine/local/LeastSquares.h"

namespace orvelle::refine {
namespace {

// As RefineLeastSquares' polish: at most so many Gauss-Newton steps, and a step below this
// relative to every parameter is the last.
constexpr int kPolishSteps = 50;
constexpr double kNegligibleStep = 2.3e-16;
// The damping's start, relative to the scaled problem, and its end: a damping this large no
// longer moves the parameters.
constexpr double kFirstDamping = 1e-3;
constexpr double kLargestDamping = 1e16;
// Without the last digits: a Gauss-Newton step that lowers the RSS by no more than this relative
// to it, a few units of its last bit, is the last.
constexpr double kRssRounding = 4 * std::numeric_limits<double>::epsilon();
// Where the condition number of the scaled Jacobian at the end exceeds this, rounding decides the
// last digits, and the full fit's polish (SVD, sums in long double) is the one to trust there.
// Peaks and decays from good starts stay below 20; NIST's MGH10 and Lanczos are above 2900.
constexpr double kLargestCondition = 1000;

// The residuals and the Jacobian (row-major) at one point, and their sum of squares.
struct Linear {
  std::vector<double> P, R, J;
  double Rss = 0;
};

// Solves min |J d + r|^2 + damping |D d|^2 by a Householder QR of the scaled system
// [J D^-1; sqrt(damping) I] z = [-r; 0], d = D^-1 z, with a and b as work space. False where
// a diagonal element of R falls below rank times the largest before it (for damping 0: the
// scaled Jacobian is that far from full rank) or a value is not finite.
bool DampedStep(const Linear& at, std::span<const double> scale, double damping, double rank,
                std::vector<double>& a, std::vector<double>& b, std::span<double> step) {
  const std::size_t p = step.size(), n = at.R.size(), m = n + (damping > 0 ? p : 0);
  a.assign(m * p, 0);  // column-major
  b.assign(m, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < p; ++k) a[k * m + i] = at.J[i * p + k] / scale[k];
    b[i] = -at.R[i];
  }
  if (damping > 0) {
    for (std::size_t k = 0; k < p; ++k) a[k * m + n + k] = std::sqrt(damping);
  }
  double largest = 0;
  for (std::size_t k = 0; k < p; ++k) {
    double* column = a.data() + k * m;
    double norm = 0;
    for (std::size_t i = k; i < m; ++i) norm += column[i] * column[i];
    norm = std::sqrt(norm);
    largest = std::max(largest, norm);
    if (!(norm > rank * largest)) return false;
    const double alpha = column[k] > 0 ? -norm : norm;
    column[k] -= alpha;  // the Householder vector v, with v^T v = 2 norm (norm + |x_k|)
    const double vv = -2 * alpha * column[k];
    for (std::size_t j = k + 1; j < p; ++j) {
      double* other = a.data() + j * m;
      double dot = 0;
      for (std::size_t i = k; i < m; ++i) dot += column[i] * other[i];
      const double f = 2 * dot / vv;
      for (std::size_t i = k; i < m; ++i) other[i] -= f * column[i];
    }
    double dot = 0;
    for (std::size_t i = k; i < m; ++i) dot += column[i] * b[i];
    const double f = 2 * dot / vv;
    for (std::size_t i = k; i < m; ++i) b[i] -= f * column[i];
    column[k] = alpha;  // R's diagonal
  }
  for (std::size_t k = p; k-- > 0;) {
    double z = b[k];
    for (std::size_t j = k + 1; j < p; ++j) z -= a[j * m + k] * step[j];
    step[k] = z / a[k * m + k];
  }
  for (std::size_t k = 0; k < p; ++k) {
    step[k] /= scale[k];
    if (!std::isfinite(step[k])) return false;
  }
  return true;
}

// The condition number |R|_F |R^-1|_F of the p x p triangle R that DampedStep leaves in the
// first p rows of a (m rows, column-major).
double Condition(const std::vector<double>& a, std::size_t m, std::size_t p) {
  double norm = 0, inverse = 0;
  std::vector<double> column(p);
  for (std::size_t j = 0; j < p; ++j) {
    // Column j of R^-1: R c = e_j.
    for (std::size_t k = p; k-- > 0;) {
      double z = k == j ? 1 : 0;
      for (std::size_t i = k + 1; i < p; ++i) z -= a[i * m + k] * column[i];
      column[k] = z / a[k * m + k];
      inverse += column[k] * column[k];
    }
    for (std::size_t k = 0; k <= j; ++k) norm += a[j * m + k] * a[j * m + k];
  }
  return std::sqrt(norm * inverse);
}

// The scaled size |D d| of a step.
double ScaledSize(std::span<const double> step, std::span<const double> scale) {
  double sum = 0;
  for (std::size_t k = 0; k < step.size(); ++k) sum += (scale[k] * step[k]) * (scale[k] * step[k]);
  return std::sqrt(sum);
}

class QuickFit {
 public:
  QuickFit(ResidualModel& model, int& evaluations)
      : model_(model),
        evaluations_(evaluations),
        n_(model.PointCount()),
        p_(model.ParameterCount()) {}

  // The residuals and the Jacobian at p into into; false where the model or a derivative faults.
  bool Linearise(std::span<const double> p, Linear& into) {
    ++evaluations_;
    into.P.assign(p.begin(), p.end());
    into.R.resize(n_);
    into.J.resize(n_ * p_);
    if (!model_.Residuals(p, into.R, into.J)) return false;
    into.Rss = SumOfSquares(into.R);
    return std::isfinite(into.Rss);
  }

  // Moré's scaling: the largest norm each Jacobian column has had so far.
  void Rescale(const Linear& at) {
    scale_.resize(p_, 0);
    for (std::size_t k = 0; k < p_; ++k) {
      double sum = 0;
      for (std::size_t i = 0; i < n_; ++i) sum += at.J[i * p_ + k] * at.J[i * p_ + k];
      scale_[k] = std::max(scale_[k], std::sqrt(sum));
    }
  }

  // Levenberg-Marquardt from at until a step is below the tolerance; at ends at the last point
  // taken. False without convergence.
  bool Damped(Linear& at, int maxIterations, int& iterations) {
    std::vector<double> step(p_), next(p_);
    Linear trial;
    double damping = kFirstDamping, growth = 2;
    Rescale(at);
    while (iterations < maxIterations) {
      if (!DampedStep(at, scale_, damping, kRankTolerance, a_, b_, step)) return false;
      // The decrease the linear model predicts: |r|^2 - |r + J d|^2.
      double predicted = 0;
      for (std::size_t i = 0; i < n_; ++i) {
        double jd = 0;
        for (std::size_t k = 0; k < p_; ++k) jd += at.J[i * p_ + k] * step[k];
        predicted -= jd * (2 * at.R[i] + jd);
      }
      bool small = true;
      for (std::size_t k = 0; k < p_; ++k) {
        next[k] = at.P[k] + step[k];
        small = small && std::fabs(step[k]) <= kStepToleranceAfterSearch * std::fabs(at.P[k]);
      }
      ++iterations;
      if (Linearise(next, trial) && trial.Rss < at.Rss) {
        const double ratio = predicted > 0 ? (at.Rss - trial.Rss) / predicted : 0;
        std::swap(at, trial);
        Rescale(at);
        damping *= std::max(1.0 / 3, 1 - std::pow(2 * ratio - 1, 3));
        growth = 2;
        if (small) return true;
      } else {
        if (small) return true;  // the last digits are the polish's
        damping *= growth;
        growth *= 2;
        if (damping > kLargestDamping) return false;
      }
    }
    return false;
  }

  // Gauss-Newton steps from at while they shrink and keep the RSS to rounding, and without
  // lastDigits until one no longer lowers the RSS beyond rounding; at ends at the last point
  // taken. -1 where the Jacobian at the start is too ill-conditioned for them.
  int Polish(Linear& at, bool lastDigits) {
    std::vector<double> step(p_), next(p_);
    Linear trial;
    double previous = std::numeric_limits<double>::infinity();
    int steps = 0;
    while (steps < kPolishSteps) {
      if (!DampedStep(at, scale_, 0, kRankTolerance, a_, b_, step)) break;
      if (steps == 0 && !(Condition(a_, model_.PointCount(), p_) < kLargestCondition)) return -1;
      const double size = ScaledSize(step, scale_);
      if (!(size < previous)) break;
      bool negligible = true;
      for (std::size_t k = 0; k < p_; ++k) {
        next[k] = at.P[k] + step[k];
        negligible = negligible && std::fabs(step[k]) <= kNegligibleStep * std::fabs(at.P[k]);
      }
      if (!Linearise(next, trial) || !(trial.Rss <= at.Rss * (1 + kRoundingRss))) break;
      const bool flat = !lastDigits && at.Rss - trial.Rss <= kRssRounding * at.Rss;
      std::swap(at, trial);
      previous = size;
      ++steps;
      if (negligible || flat) break;
    }
    return steps;
  }

 private:
  ResidualModel& model_;
  int& evaluations_;
  std::size_t n_, p_;
  std::vector<double> scale_, a_, b_;
};

}  // namespace

std::optional<RefineResult> QuickLeastSquares(ResidualModel& model, std::span<const double> start,
                                              int maxIterations, bool lastDigits) {
  if (start.empty() || static_cast<int>(start.size()) != model.ParameterCount() ||
      model.PointCount() < static_cast<int>(start.size())) {
    return std::nullopt;
  }
  RefineResult result;
  QuickFit fit(model, result.Evaluations);
  Linear at;
  if (!fit.Linearise(start, at)) return std::nullopt;
  result.StartRss = at.Rss;
  if (!fit.Damped(at, maxIterations, result.Iterations)) return std::nullopt;
  const int polished = fit.Polish(at, lastDigits);
  if (polished < 0) return std::nullopt;
  result.Iterations += polished;
  if (!(at.Rss <= result.StartRss)) return std::nullopt;
  result.Status = RefineStatus::Converged;
  result.Improved = at.Rss < result.StartRss;
  result.Rss = at.Rss;
  result.Parameters = at.P;
  result.AtParameters = {std::move(at.R), std::move(at.J)};
  return result;
}

}  // namespace orvelle::refine
