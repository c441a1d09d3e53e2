#include "fit/Objective.h"

#include <emmintrin.h>

#include <cmath>

#include "common/FloatFault.h"
#include "common/Real6Arithmetic.h"
#include "fit/Criterion.h"

namespace orvelle::fit {

Objective::Objective(formula::FormulaEngine& engine, FitState& state, const CalcSettings& settings,
                     std::span<const DataPoint> points, const formula::ParamNumbering& params)
    : engine_(engine), state_(state), settings_(settings), points_(points), params_(params) {
  for (const DataPoint& point : points_) {
    pointY_.push_back(point.y);
    pointYDouble_.push_back(ToDouble(point.y));
    pointX_.push_back(ToDouble(point.x));
  }
}

void Objective::SetParameters(const Real6* p) {
  formula::NameTable& names = engine_.ParamTable;
  for (int k = 0; k < params_.Count; ++k) names.Slots[params_.Slots[k]].value = p[k];
}

long double Objective::ModelValue(const Real6* p, Real6 x) {
  if (params_.VariableSlot != 0) engine_.ParamTable.Slots[params_.VariableSlot].value = x;
  SetParameters(p);
  return engine_.EvaluateFormula(state_.FormulaText);  // rounded to Real6 by the evaluator
}

long double Objective::Sum(const Real6* p) {
  state_.SumCallCount += 1.0;
  if (state_.SumNorm == 0.0L) state_.SumNorm = 1.0L;
  const long double divisor = state_.SumNorm * 0.01L;
  const std::uint8_t criterion = settings_.CriterionIndex;
  const int n = static_cast<int>(points_.size());
  // The parameters are the same at every point, so only x is written per point; x is never a
  // parameter's slot, so this is ModelValue point by point.
  SetParameters(p);
  Real6* x =
      params_.VariableSlot != 0 ? &engine_.ParamTable.Slots[params_.VariableSlot].value : nullptr;
  if (n > 0) {
    // All points at once. The slot of x is left as point by point leaves it: at the first
    // point when the text is refused, at the last after a whole sum.
    if (x != nullptr) *x = points_[0].x;
    try {
      const std::span<const double> model = engine_.EvaluateFormulaColumns(
          state_.FormulaText, params_.VariableSlot, {pointX_.data(), static_cast<std::size_t>(n)});
      const long double s = SumOfTerms(model.data(), n, divisor);
      if (x != nullptr) *x = points_[n - 1].x;
      return s;
    } catch (const FloatFault&) {
      // Some point faults: point by point raises the first fault in point order.
    }
  }
  // Without the normalisation the divisor is exactly 1 (100 * 0.01 rounds to 1), and dividing
  // by 1 changes nothing, so the division is left out.
  const bool divide = divisor != 1.0L;
  long double s = 0.0L;  // always a Real6 value: each partial sum is rounded
  for (int i = 1; i <= n; ++i) {
    if (x != nullptr) *x = points_[i - 1].x;
    const long double d = engine_.EvaluateFormula(state_.FormulaText) - pointY_[i - 1];
    const long double term = CriterionTerm(criterion, d);
    s = RoundToReal6(s + (divide ? term / divisor : term));
  }
  return s;
}

namespace {

// The criterion's term in double precision: the same operations as CriterionTerm.
template <int Criterion>
[[gnu::always_inline]] inline double DoubleTerm(double d) {
  const double d2 = d * d;
  if constexpr (Criterion == 0) return d2;
  if constexpr (Criterion == 1) return std::fabs(d);
  if constexpr (Criterion == 2) return d2 * d2;
  if constexpr (Criterion == 3) return std::sqrt(std::fabs(d));
  if constexpr (Criterion == 4) return (d2 * d2) * d2;
  if constexpr (Criterion == 5) return ((d2 * d2) * d2) * d2;
  if constexpr (Criterion == 6) return (((d2 * d2) * d2) * d2) * d2;
}

// How far, in double ulps, a partial sum computed in double may lie from the extended one. The
// deviation, the term's at most 6 operations, the divisor and its division each round once in
// double (a relative error of 2^-53 each, compounding to at most 21 for the tenth power of a
// deviation and the division), the extended ones 2^11 times less. All terms and partial sums are
// positive, so the sum's error relative to the sum is no larger than the term's relative error
// plus its own rounding: under 23 ulps of the double sum. The guard doubles that and more.
constexpr std::uint64_t kPartialSumGuard = 64;

}  // namespace

template <int Criterion, bool Divide>
long double Objective::SumOfTermsFor(const double* model, int n, long double divisor) const {
  const double doubleDivisor = static_cast<double>(divisor);
  // The partial sum stays in a vector register: its rounding is two integer operations there,
  // and the test of its bits runs beside the chain of additions instead of in it.
  using namespace real6_arithmetic;
  const __m128i half = _mm_set1_epi64x(static_cast<long long>(kDoubleHalf));
  const __m128i kept = _mm_set1_epi64x(static_cast<long long>(~kDoubleDropped));
  __m128d s = _mm_setzero_pd();  // always a Real6 value: each partial sum is rounded
  for (int i = 0; i < n; ++i) {
    double t = DoubleTerm<Criterion>(model[i] - pointYDouble_[i]);
    if constexpr (Divide) t /= doubleDivisor;
    const __m128d sum = _mm_add_sd(s, _mm_set_sd(t));
    double check = _mm_cvtsd_f64(sum);
    if (RoundIfFarFromMidpoint(check, kPartialSumGuard)) [[likely]] {
      s = _mm_castsi128_pd(_mm_and_si128(_mm_add_epi64(_mm_castpd_si128(sum), half), kept));
    } else {
      // Near a rounding midpoint, or near the limits of the range: in extended precision.
      const long double term = CriterionTerm(Criterion, model[i] - pointY_[i]);
      s = _mm_set_sd(
          static_cast<double>(RoundToReal6(_mm_cvtsd_f64(s) + (Divide ? term / divisor : term))));
    }
  }
  return _mm_cvtsd_f64(s);
}

long double Objective::SumOfTerms(const double* model, int n, long double divisor) const {
  const std::uint8_t criterion = settings_.CriterionIndex;
  // The error bound needs positive terms and a divisor that a double holds to within its
  // rounding; the normalisation always gives one.
  constexpr long double kTiny = 0x1p-900L;
  constexpr long double kHuge = 0x1p900L;
  const bool divide = divisor != 1.0L;
  if (divisor > kTiny && divisor < kHuge && criterion < kCriterionCount) {
    using Summer = long double (Objective::*)(const double*, int, long double) const;
    static constexpr Summer kSummers[2][kCriterionCount] = {
        {&Objective::SumOfTermsFor<0, false>, &Objective::SumOfTermsFor<1, false>,
         &Objective::SumOfTermsFor<2, false>, &Objective::SumOfTermsFor<3, false>,
         &Objective::SumOfTermsFor<4, false>, &Objective::SumOfTermsFor<5, false>,
         &Objective::SumOfTermsFor<6, false>},
        {&Objective::SumOfTermsFor<0, true>, &Objective::SumOfTermsFor<1, true>,
         &Objective::SumOfTermsFor<2, true>, &Objective::SumOfTermsFor<3, true>,
         &Objective::SumOfTermsFor<4, true>, &Objective::SumOfTermsFor<5, true>,
         &Objective::SumOfTermsFor<6, true>}};
    return (this->*kSummers[divide][criterion])(model, n, divisor);
  }
  long double s = 0.0L;
  for (int i = 0; i < n; ++i) {
    const long double term = CriterionTerm(criterion, model[i] - pointY_[i]);
    s = RoundToReal6(s + (divide ? term / divisor : term));
  }
  return s;
}

long double Objective::FitS() {
  const int n = static_cast<int>(points_.size());
  Real6 acc = 0.0L;
  for (int i = 1; i <= n; ++i) {
    const long double d = ModelValue(state_.FitParams.data(), points_[i - 1].x) - points_[i - 1].y;
    acc = acc + d * d;
  }
  const long double root = std::sqrt(static_cast<long double>(acc));
  if (n - 1 == 0)
    RaiseFault(root == 0.0L ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
  return Real6(root / static_cast<long double>(n - 1));
}

Real6 Objective::FittedFunction(Real6 x) { return ModelValue(state_.FitParams.data(), x); }

}  // namespace orvelle::fit
