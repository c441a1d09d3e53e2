#include "refine/local/QuickFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "refine/local/LeastSquares.h"

namespace orvelle::refine {

// The residuals and the Jacobian (row-major) at one point, and their sum of squares.
struct QuickFitSpace::Linear {
  std::vector<double> P, R, J;
  double Rss = 0;
};

struct QuickFitSpace::Buffers {
  Linear Trial;
  std::vector<double> Scale, A, B, Gram, Gradient, Factor, InverseDiagonal;
  std::vector<double> Secant, SecantY, SecantW, Step, Next, OldGradient;
};

QuickFitSpace::QuickFitSpace() : buffers_(std::make_unique<Buffers>()) {}
QuickFitSpace::~QuickFitSpace() = default;

namespace {

using Linear = QuickFitSpace::Linear;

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

// Solves min |J d + r|^2 by a Householder QR of the scaled system J D^-1 z = -r, d = D^-1 z,
// with a and b as work space. False where a diagonal element of R falls below kRankTolerance
// times the largest before it (the scaled Jacobian is that far from full rank) or a value is
// not finite.
bool GaussNewtonStep(const Linear& at, std::span<const double> scale, std::vector<double>& a,
                     std::vector<double>& b, std::span<double> step) {
  const std::size_t p = step.size(), m = at.R.size();
  a.assign(m * p, 0);  // column-major
  b.assign(m, 0);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t k = 0; k < p; ++k) a[k * m + i] = at.J[i * p + k] / scale[k];
    b[i] = -at.R[i];
  }
  double largest = 0;
  for (std::size_t k = 0; k < p; ++k) {
    double* column = a.data() + k * m;
    double norm = 0;
    for (std::size_t i = k; i < m; ++i) norm += column[i] * column[i];
    norm = std::sqrt(norm);
    largest = std::max(largest, norm);
    if (!(norm > kRankTolerance * largest)) return false;
    const double alpha = column[k] > 0 ? -norm : norm;
    column[k] -= alpha;  // the Householder vector v, with v^T v = 2 norm (norm + |x_k|)
    const double twoOverVv = 2 / (-2 * alpha * column[k]);
    for (std::size_t j = k + 1; j < p; ++j) {
      double* other = a.data() + j * m;
      double dot = 0;
      for (std::size_t i = k; i < m; ++i) dot += column[i] * other[i];
      const double f = dot * twoOverVv;
      for (std::size_t i = k; i < m; ++i) other[i] -= f * column[i];
    }
    double dot = 0;
    for (std::size_t i = k; i < m; ++i) dot += column[i] * b[i];
    const double f = dot * twoOverVv;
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
  std::vector<double> column(p), inverseDiagonal(p);
  for (std::size_t k = 0; k < p; ++k) inverseDiagonal[k] = 1 / a[k * m + k];
  for (std::size_t j = 0; j < p; ++j) {
    // Column j of R^-1: R c = e_j.
    for (std::size_t k = p; k-- > 0;) {
      double z = k == j ? 1 : 0;
      for (std::size_t i = k + 1; i < p; ++i) z -= a[i * m + k] * column[i];
      column[k] = z * inverseDiagonal[k];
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
  QuickFit(ResidualModel& model, int& evaluations, QuickFitSpace::Buffers& space)
      : model_(model),
        evaluations_(evaluations),
        n_(model.PointCount()),
        p_(model.ParameterCount()),
        space_(space) {
    scale_.assign(p_, 0);  // the largest column norms of this fit alone
  }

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

  // J^T J and J^T r at at, and Moré's scaling.
  void NormalEquations(const Linear& at) {
    gram_.assign(p_ * p_, 0);
    gradient_.assign(p_, 0);
    switch (p_) {
      case 1:
        return NormalSums<1>(at);
      case 2:
        return NormalSums<2>(at);
      case 3:
        return NormalSums<3>(at);
      case 4:
        return NormalSums<4>(at);
      case 5:
        return NormalSums<5>(at);
      default:
        break;
    }
    // Each sum over the points in their order, down the columns of the row-major Jacobian.
    const double* jacobian = at.J.data();
    for (std::size_t k = 0; k < p_; ++k) {
      double sum = 0;
      for (std::size_t i = 0; i < n_; ++i) sum += jacobian[i * p_ + k] * at.R[i];
      gradient_[k] = sum;
      for (std::size_t j = 0; j <= k; ++j) {
        double product = 0;
        for (std::size_t i = 0; i < n_; ++i) product += jacobian[i * p_ + k] * jacobian[i * p_ + j];
        gram_[k * p_ + j] = product;
      }
    }
    UpdateScale();
  }

  // NormalEquations for P parameters: the same sums in the same order, a row of the Jacobian at a
  // time into sums the compiler keeps in registers, side by side.
  template <std::size_t P>
  void NormalSums(const Linear& at) {
    double gram[P][P] = {}, gradient[P] = {};
    const double* jacobian = at.J.data();
    for (std::size_t i = 0; i < n_; ++i) {
      const double* row = jacobian + i * P;
      for (std::size_t k = 0; k < P; ++k) {
        gradient[k] += row[k] * at.R[i];
        for (std::size_t j = 0; j <= k; ++j) gram[k][j] += row[k] * row[j];
      }
    }
    for (std::size_t k = 0; k < P; ++k) {
      gradient_[k] = gradient[k];
      for (std::size_t j = 0; j <= k; ++j) gram_[k * P + j] = gram[k][j];
    }
    UpdateScale();
  }

  // Moré's scaling: the largest norm each Jacobian column has had.
  void UpdateScale() {
    for (std::size_t k = 0; k < p_; ++k) {
      scale_[k] = std::max(scale_[k], std::sqrt(gram_[k * p_ + k]));
    }
  }

  // The step of (J^T J + damping D^2) d = -J^T r, by Cholesky: far from the minimum its
  // rounding does not matter, and near it the Gauss-Newton steps take over. False where the
  // matrix is not positive definite to working precision.
  bool NormalStep(double damping, std::span<double> step, bool withSecant = false) {
    factor_ = gram_;
    for (std::size_t k = 0; k < p_; ++k) factor_[k * p_ + k] += damping * scale_[k] * scale_[k];
    if (withSecant) {
      for (std::size_t k = 0; k < p_; ++k) {
        for (std::size_t j = 0; j <= k; ++j) factor_[k * p_ + j] += secant_[k * p_ + j];
      }
    }
    // Divisions are slow and each waits for the last: the reciprocals of L's diagonal are taken
    // once, and the rest multiplies.
    inverseDiagonal_.resize(p_);
    for (std::size_t k = 0; k < p_; ++k) {  // lower triangle, row by row
      for (std::size_t j = 0; j <= k; ++j) {
        double sum = factor_[k * p_ + j];
        for (std::size_t i = 0; i < j; ++i) sum -= factor_[k * p_ + i] * factor_[j * p_ + i];
        if (j < k) {
          factor_[k * p_ + j] = sum * inverseDiagonal_[j];
        } else if (sum > 0) {
          factor_[k * p_ + k] = std::sqrt(sum);
          inverseDiagonal_[k] = 1 / factor_[k * p_ + k];
        } else {
          return false;
        }
      }
    }
    for (std::size_t k = 0; k < p_; ++k) {  // L y = -g
      double sum = -gradient_[k];
      for (std::size_t i = 0; i < k; ++i) sum -= factor_[k * p_ + i] * step[i];
      step[k] = sum * inverseDiagonal_[k];
    }
    for (std::size_t k = p_; k-- > 0;) {  // L^T d = y
      double sum = step[k];
      for (std::size_t i = k + 1; i < p_; ++i) sum -= factor_[i * p_ + k] * step[i];
      step[k] = sum * inverseDiagonal_[k];
      if (!std::isfinite(step[k])) return false;
    }
    return true;
  }

  // The decrease of the RSS the linear model predicts for step: -(2 d^T J^T r + d^T J^T J d),
  // withSecant the quadratic one with J^T J + S.
  double PredictedDecrease(std::span<const double> step, bool withSecant = false) const {
    double decrease = 0;
    for (std::size_t k = 0; k < p_; ++k) {
      const double* s = withSecant ? secant_.data() + k * p_ : nullptr;
      double gd = (gram_[k * p_ + k] + (s ? s[k] : 0)) * step[k];
      for (std::size_t j = 0; j < k; ++j) gd += 2 * (gram_[k * p_ + j] + (s ? s[j] : 0)) * step[j];
      decrease -= step[k] * (2 * gradient_[k] + gd);
    }
    return decrease;
  }

  // Whether the Newton step from the point of the normal equations (Gauss-Newton where the
  // secant term is off or leaves the matrix indefinite) is predicted to lower rss by no more
  // than rounding, so that no step from there can: no pass over the data needed.
  bool PredictedFlat(double rss, std::span<double> step) {
    const bool withSecant = secantOn_ && NormalStep(0, step, true);
    if (!withSecant && !NormalStep(0, step)) return false;
    return PredictedDecrease(step, withSecant) <= kRssRounding * rss;
  }

  // The structured secant update of S, the approximation of the residuals' second-order term
  // sum r_i H_i of the Hessian (Dennis, Gay and Welsch's, as NL2SOL makes it, sized down first),
  // after the step from the point of J, with gradient J^T r, to that of next: where the
  // residuals are large, the Gauss-Newton steps converge only linearly, and with S added they
  // converge superlinearly.
  void UpdateSecant(const Linear& before, std::span<const double> oldGradient,
                    std::span<const double> step, const Linear& next) {
    std::vector<double>& y = secantY_;
    std::vector<double>& w = secantW_;  // y# - S s
    y.assign(p_, 0);
    w.assign(p_, 0);
    // y = J+^T r+ - J^T r (gradient_ is J+^T r+ already), y# = (J+ - J)^T r+.
    for (std::size_t k = 0; k < p_; ++k) {
      double sum = 0;  // in a register: a sum through memory waits on its own stores
      for (std::size_t i = 0; i < n_; ++i) {
        sum += (next.J[i * p_ + k] - before.J[i * p_ + k]) * next.R[i];
      }
      w[k] = sum;
    }
    double ys = 0, sys = 0, sss = 0;
    for (std::size_t k = 0; k < p_; ++k) {
      y[k] = gradient_[k] - oldGradient[k];
      ys += y[k] * step[k];
      sys += w[k] * step[k];
      for (std::size_t j = 0; j < p_; ++j) sss += step[k] * secant_[k * p_ + j] * step[j];
    }
    if (!(ys > 0)) return;
    const double sizing = sss != 0 ? std::min(1.0, std::fabs(sys / sss)) : 1;
    for (double& v : secant_) v *= sizing;
    double ws = 0;
    for (std::size_t k = 0; k < p_; ++k) {
      for (std::size_t j = 0; j < p_; ++j) w[k] -= secant_[k * p_ + j] * step[j];
    }
    for (std::size_t k = 0; k < p_; ++k) ws += w[k] * step[k];
    const double inverse = 1 / ys, inverseSquare = inverse * inverse;
    for (std::size_t k = 0; k < p_; ++k) {
      for (std::size_t j = 0; j < p_; ++j) {
        secant_[k * p_ + j] +=
            (w[k] * y[j] + y[k] * w[j]) * inverse - ws * y[k] * y[j] * inverseSquare;
      }
    }
    for (const double v : secant_) {
      if (!std::isfinite(v)) {
        secant_.assign(p_ * p_, 0);
        return;
      }
    }
  }

  // Levenberg-Marquardt from at until a step is below the tolerance, and without lastDigits
  // until the RSS is predicted flat too (then flat_ says so); at ends at the last point taken.
  // False without convergence.
  bool Damped(Linear& at, int maxIterations, int& iterations, bool lastDigits) {
    std::vector<double>& step = space_.Step;
    std::vector<double>& next = space_.Next;
    std::vector<double>& oldGradient = space_.OldGradient;
    step.assign(p_, 0);
    next.assign(p_, 0);
    oldGradient.assign(p_, 0);
    Linear& trial = space_.Trial;
    double damping = kFirstDamping, growth = 2;
    secantOn_ = !lastDigits;
    secant_.assign(p_ * p_, 0);
    NormalEquations(at);
    // After a step that lowered the RSS by more than this relative to it, the next one cannot be
    // predicted to lower it by no more than rounding (steps shrink at best quadratically), and
    // the factorisation that would tell is not made.
    constexpr double kFarFromFlat = 1e-6;
    bool mayBeFlat = true;
    while (iterations < maxIterations) {
      if (!lastDigits && mayBeFlat && PredictedFlat(at.Rss, step)) {
        flat_ = true;
        return true;
      }
      const bool withSecant = secantOn_ && NormalStep(damping, step, true);
      if (!withSecant && !NormalStep(damping, step)) return false;
      const double predicted = PredictedDecrease(step, withSecant);
      bool small = true;
      for (std::size_t k = 0; k < p_; ++k) {
        next[k] = at.P[k] + step[k];
        small = small && std::fabs(step[k]) <= kStepToleranceAfterSearch * std::fabs(at.P[k]);
      }
      ++iterations;
      if (Linearise(next, trial) && trial.Rss < at.Rss) {
        const double ratio = predicted > 0 ? (at.Rss - trial.Rss) / predicted : 0;
        mayBeFlat = at.Rss - trial.Rss <= kFarFromFlat * trial.Rss;
        std::swap(at, trial);
        oldGradient = gradient_;
        NormalEquations(at);
        if (secantOn_) UpdateSecant(trial, oldGradient, step, at);
        const double gain = 2 * ratio - 1;
        damping *= std::max(1.0 / 3, 1 - gain * gain * gain);
        growth = 2;
        if (small) return true;
      } else {
        mayBeFlat = true;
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
    std::vector<double>& step = space_.Step;
    std::vector<double>& next = space_.Next;
    step.assign(p_, 0);
    next.assign(p_, 0);
    Linear& trial = space_.Trial;
    double previous = std::numeric_limits<double>::infinity();
    int steps = 0;
    while (steps < kPolishSteps) {
      if (!GaussNewtonStep(at, scale_, a_, b_, step)) break;
      if (steps == 0 && !(Condition(a_, model_.PointCount(), p_) < kLargestCondition)) return -1;
      if (flat_) break;  // the damped steps ended flat already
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
  // The buffers live in the space, from one fit to the next.
  QuickFitSpace::Buffers& space_;
  std::vector<double>& scale_ = space_.Scale;
  std::vector<double>& a_ = space_.A;
  std::vector<double>& b_ = space_.B;
  std::vector<double>& gram_ = space_.Gram;          // J^T J, the lower triangle
  std::vector<double>& gradient_ = space_.Gradient;  // J^T r
  std::vector<double>& factor_ = space_.Factor;      // the Cholesky factor of the step's matrix
  std::vector<double>& inverseDiagonal_ = space_.InverseDiagonal;  // of factor_
  std::vector<double>& secant_ = space_.Secant;                    // S, p x p
  std::vector<double>& secantY_ = space_.SecantY;                  // work space of its update
  std::vector<double>& secantW_ = space_.SecantW;
  bool flat_ = false;  // the damped steps ended where the RSS is predicted flat
  bool secantOn_ = false;
};

}  // namespace

std::optional<RefineResult> QuickLeastSquares(ResidualModel& model, std::span<const double> start,
                                              int maxIterations, bool lastDigits) {
  QuickFitSpace space;
  return QuickLeastSquares(model, start, maxIterations, lastDigits, space);
}

std::optional<RefineResult> QuickLeastSquares(ResidualModel& model, std::span<const double> start,
                                              int maxIterations, bool lastDigits,
                                              QuickFitSpace& space) {
  if (start.empty() || static_cast<int>(start.size()) != model.ParameterCount() ||
      model.PointCount() < static_cast<int>(start.size())) {
    return std::nullopt;
  }
  RefineResult result;
  QuickFit fit(model, result.Evaluations, space.Get());
  Linear at;
  if (!fit.Linearise(start, at)) return std::nullopt;
  result.StartRss = at.Rss;
  if (!fit.Damped(at, maxIterations, result.Iterations, lastDigits)) return std::nullopt;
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
