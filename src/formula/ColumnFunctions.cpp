/*
 * Applies one function to a column of Real6 values held as doubles. ApplyOnColumn sends the
 * functions that have a vector form to VectorLoop when the processor has AVX2, and the others
 * through the FunctionMemo point by point. VectorLoop takes raw double results from Values and
 * keeps a group of four only when the Real6 rounding of each lane is beyond doubt; otherwise the
 * memo computes the whole group. VectorFunctionValues gives the raw results with no such test.
 */
#include "formula/ColumnFunctions.h"

#include <immintrin.h>

#include "common/Real6Arithmetic.h"
#include "formula/DoubleFunctions.h"
#include "formula/internal/ProcessorFeatures.h"
#include "formula/internal/VectorFunctionValues.h"

// The AVX2 variants of the C library's vector math functions (libmvec).
extern "C" {
__m256d _ZGVdN4v_sin(__m256d);
__m256d _ZGVdN4v_cos(__m256d);
__m256d _ZGVdN4v_exp(__m256d);
__m256d _ZGVdN4v_log(__m256d);
__m256d _ZGVdN4v_atan(__m256d);
}

namespace orvelle::formula {
namespace {

void ApplyPointByPoint(Function function, const double* x, double* out, std::size_t from,
                       std::size_t to, FunctionMemo& functions) {
  for (std::size_t k = from; k < to; ++k) out[k] = functions.Apply(function, x[k]);
}

// Keep in step with Values, whose default case computes ARCTG for whatever function reaches it.
bool IsVectorFunction(Function function) {
  switch (function) {
    case Function::Sqrt:
    case Function::Sin:
    case Function::Cos:
    case Function::Exp:
    case Function::Ln:
    case Function::Arctg:
      return true;
    default:
      return false;
  }
}

// The raw results of four arguments, and in inDomain the lanes whose arguments the double
// functions take (as ApplyInDouble takes them).
[[gnu::target("avx2")]] __m256d Values(Function function, __m256d x, __m256d& inDomain) {
  const __m256d zero = _mm256_setzero_pd();
  switch (function) {
    case Function::Sqrt:
      // The ordered comparison is false for a NaN as well as for 0 and negative arguments, so
      // those lanes go to the memo.
      inDomain = _mm256_cmp_pd(x, zero, _CMP_GT_OQ);
      return _mm256_sqrt_pd(_mm256_max_pd(x, zero));
    case Function::Sin:
    case Function::Cos: {
      const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
      inDomain = _mm256_cmp_pd(magnitude, _mm256_set1_pd(kDoubleTrigonometryLimit), _CMP_LT_OQ);
      // Lanes outside the limit are computed for 0 instead; their results are discarded through
      // inDomain.
      const __m256d reduced = _mm256_and_pd(inDomain, x);
      return function == Function::Sin ? _ZGVdN4v_sin(reduced) : _ZGVdN4v_cos(reduced);
    }
    case Function::Exp:
      // False only for a NaN. An overflowing or vanishing exponential is caught by the caller's
      // range test.
      inDomain = _mm256_cmp_pd(x, x, _CMP_EQ_OQ);
      return _ZGVdN4v_exp(x);
    case Function::Ln:
      inDomain = _mm256_cmp_pd(x, zero, _CMP_GT_OQ);
      // Arguments that have no logarithm are replaced by 1, which keeps the call in its domain;
      // the caller discards those lanes.
      return _ZGVdN4v_log(_mm256_blendv_pd(_mm256_set1_pd(1.0), x, inDomain));
    default:  // ARCTG
      inDomain = _mm256_cmp_pd(x, x, _CMP_EQ_OQ);
      return _ZGVdN4v_atan(x);
  }
}

[[gnu::target("avx2")]] void VectorLoop(Function function, const double* x, double* out,
                                        std::size_t n, FunctionMemo& functions) {
  using namespace real6_arithmetic;
  // As RoundIfFarFromMidpoint, on four lanes.
  const __m256i dropped = _mm256_set1_epi64x(static_cast<long long>(kDoubleDropped));
  const __m256i half = _mm256_set1_epi64x(static_cast<long long>(kDoubleHalf));
  // The comparisons are strict, so the bounds lie one outside the guarded band: with half = 4096
  // and a guard of 64, nearLow is 4031 and nearHigh 4161, and remainders from 4032 to 4160 are
  // unsure.
  const __m256i nearLow =
      _mm256_set1_epi64x(static_cast<long long>(kDoubleHalf - kVectorFunctionGuard - 1));
  const __m256i nearHigh =
      _mm256_set1_epi64x(static_cast<long long>(kDoubleHalf + kVectorFunctionGuard + 1));
  const __m256i magnitudeMask = _mm256_set1_epi64x(static_cast<long long>(~kDoubleSign));
  const __m256i smallest = _mm256_set1_epi64x(static_cast<long long>(kDoubleDecidedSmallest));
  const __m256i largestDecided =
      _mm256_set1_epi64x(static_cast<long long>(kDoubleDecidedTooLarge - 1));
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m256d inDomain;
    const __m256d values = Values(function, _mm256_loadu_pd(x + i), inDomain);
    const __m256i bits = _mm256_castpd_si256(values);
    const __m256i low = _mm256_and_si256(bits, dropped);
    const __m256i magnitude = _mm256_and_si256(bits, magnitudeMask);
    // Near a midpoint: half - guard <= low <= half + guard. Out of range: below 2^-120 or from
    // 2^120 on (an infinity and a NaN included, whose magnitudes lie above).
    __m256i unsure =
        _mm256_and_si256(_mm256_cmpgt_epi64(low, nearLow), _mm256_cmpgt_epi64(nearHigh, low));
    // A result of exactly 0, such as LN of 1, also falls below the smallest magnitude and goes to
    // the memo.
    unsure = _mm256_or_si256(unsure, _mm256_cmpgt_epi64(smallest, magnitude));
    unsure = _mm256_or_si256(unsure, _mm256_cmpgt_epi64(magnitude, largestDecided));
    // The exclusive or with all ones inverts inDomain, marking the lanes outside the domain.
    unsure = _mm256_or_si256(
        unsure, _mm256_xor_si256(_mm256_castpd_si256(inDomain), _mm256_set1_epi64x(-1)));
    if (!_mm256_testz_si256(unsure, unsure)) [[unlikely]] {
      ApplyPointByPoint(function, x, out, i, i + 4, functions);
      continue;
    }
    // No lane is near a midpoint here, so adding half and clearing the dropped bits gives the
    // nearest Real6. The range test left enough room that a carry can't overflow.
    const __m256i rounded = _mm256_andnot_si256(dropped, _mm256_add_epi64(bits, half));
    _mm256_storeu_pd(out + i, _mm256_castsi256_pd(rounded));
  }
  ApplyPointByPoint(function, x, out, i, n, functions);
}

}  // namespace

void ApplyOnColumn(Function function, const double* x, double* out, std::size_t n,
                   FunctionMemo& functions) {
  if (IsVectorFunction(function) && HasAvx2()) {
    VectorLoop(function, x, out, n, functions);
    return;
  }
  ApplyPointByPoint(function, x, out, 0, n, functions);
}

// Writes full groups only: the last n mod 4 elements of out stay untouched. The caller must have
// checked for AVX2. Arguments outside the domain give the value of their substitute, for example 0
// for SQRT or LN of -1.
[[gnu::target("avx2")]] void VectorFunctionValues(Function function, const double* x, double* out,
                                                  std::size_t n) {
  for (std::size_t i = 0; i + 4 <= n; i += 4) {
    __m256d inDomain;
    _mm256_storeu_pd(out + i, Values(function, _mm256_loadu_pd(x + i), inDomain));
  }
}

}  // namespace orvelle::formula
