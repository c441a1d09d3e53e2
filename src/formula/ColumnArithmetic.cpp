/*
 * Applies one operator to whole columns of Real6 values held as doubles. OperateOnColumns turns
 * the operator code into a template argument, Shaped does the same for the column flags, and Loop
 * picks the AVX2 or the scalar path. The vector path rounds four double results to Real6 by
 * integer arithmetic on their bits. A group it can't decide, and the points left over after the
 * last full group, go to ScalarLoop.
 */
#include "formula/ColumnArithmetic.h"

#include <immintrin.h>

#include "common/Real6Arithmetic.h"
#include "formula/FormulaItem.h"
#include "formula/Real6Operators.h"
#include "formula/internal/ProcessorFeatures.h"

namespace orvelle::formula {
namespace {

template <std::uint8_t Op, bool ColumnL, bool ColumnR>
void ScalarLoop(const double* left, const double* right, double* out, std::size_t from,
                std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    out[i] = OperateOnReal6<Op>(ColumnL ? left[i] : *left, ColumnR ? right[i] : *right);
  }
}

// Call only after HasAvx2 has returned true, since the body is compiled to AVX2 instructions.
template <std::uint8_t Op, bool ColumnL, bool ColumnR>
[[gnu::target("avx2")]] void VectorLoop(const double* left, const double* right, double* out,
                                        std::size_t n) {
  using namespace real6_arithmetic;
  const __m256i dropped = _mm256_set1_epi64x(static_cast<long long>(kDoubleDropped));
  const __m256i half = _mm256_set1_epi64x(static_cast<long long>(kDoubleHalf));
  const __m256i magnitudeMask = _mm256_set1_epi64x(static_cast<long long>(~kDoubleSign));
  const __m256i smallest = _mm256_set1_epi64x(static_cast<long long>(kDoubleSmallest));
  // AVX2 compares 64-bit integers only as signed and only with "greater"; the cleared sign bit
  // makes the first harmless, and the - 1 turns the second into "at least kDoubleTooLarge".
  const __m256i largestKept = _mm256_set1_epi64x(static_cast<long long>(kDoubleTooLarge - 1));
  const __m256d zero = _mm256_setzero_pd();
  const __m256d signBit = _mm256_set1_pd(-0.0);
  // Both first elements are read whatever the operand's shape, so each pointer must have one, even
  // when n is 0.
  const __m256d oneLeft = _mm256_set1_pd(*left);
  const __m256d oneRight = _mm256_set1_pd(*right);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d a = ColumnL ? _mm256_loadu_pd(left + i) : oneLeft;
    const __m256d b = ColumnR ? _mm256_loadu_pd(right + i) : oneRight;
    __m256d r;
    if constexpr (Op == CodeOf(Operator::Add)) r = _mm256_add_pd(a, b);
    if constexpr (Op == CodeOf(Operator::Subtract)) r = _mm256_sub_pd(a, b);
    if constexpr (Op == CodeOf(Operator::Multiply)) r = _mm256_mul_pd(a, b);
    if constexpr (Op == CodeOf(Operator::Divide)) r = _mm256_div_pd(a, b);
    const __m256i bits = _mm256_castpd_si256(r);
    // As RoundDouble and RoundExactDouble: halfway lanes, and overflows, go the scalar way;
    // but a halfway sum that is exact, as SumOnHalfway finds it, is the exact value here too.
    __m256i unsure = _mm256_cmpeq_epi64(_mm256_and_si256(bits, dropped), half);
    if constexpr (Op == CodeOf(Operator::Add) || Op == CodeOf(Operator::Subtract)) {
      // A difference is checked as the sum a + (-b). With big the operand of larger magnitude, r -
      // big equals small only if the double addition lost nothing. Such a lane is a true tie,
      // which the rounding below settles; in other halfway lanes the true value may lie on either
      // side of the midpoint.
      const __m256d bb = Op == CodeOf(Operator::Add) ? b : _mm256_sub_pd(zero, b);
      const __m256d absA = _mm256_andnot_pd(signBit, a);
      const __m256d absB = _mm256_andnot_pd(signBit, bb);
      const __m256d leftBigger = _mm256_cmp_pd(absA, absB, _CMP_GE_OQ);
      const __m256d big = _mm256_blendv_pd(bb, a, leftBigger);
      const __m256d small = _mm256_blendv_pd(a, bb, leftBigger);
      const __m256d exact = _mm256_cmp_pd(_mm256_sub_pd(r, big), small, _CMP_EQ_OQ);
      unsure = _mm256_andnot_si256(_mm256_castpd_si256(exact), unsure);
    }
    // Half is 4096 in the 13 dropped bits: a remainder of 5000 becomes 9096 and carries into the
    // kept bits, while 3000 becomes 7096 and is cleared. A carry out of the mantissa raises the
    // exponent, which is the correct next value. The sign bit is not involved, so negative values
    // round by magnitude too.
    const __m256i rounded = _mm256_andnot_si256(dropped, _mm256_add_epi64(bits, half));
    // Taken after rounding, so a result that only rounding lifts to the limit counts as an
    // overflow.
    const __m256i magnitude = _mm256_and_si256(rounded, magnitudeMask);
    unsure = _mm256_or_si256(unsure, _mm256_cmpgt_epi64(magnitude, largestKept));
    if constexpr (Op == CodeOf(Operator::Divide)) {
      unsure = _mm256_or_si256(unsure, _mm256_castpd_si256(_mm256_cmp_pd(b, zero, _CMP_EQ_OQ)));
    }
    // Nothing of this group is stored yet, so all four lanes can be redone from the operands.
    if (!_mm256_testz_si256(unsure, unsure)) [[unlikely]] {
      ScalarLoop<Op, ColumnL, ColumnR>(left, right, out, i, i + 4);
      continue;
    }
    // Below 2^-128 a Real6 holds 0.
    const __m256i tiny = _mm256_cmpgt_epi64(smallest, magnitude);
    // A tiny lane loses its sign bit as well, so it becomes +0.
    _mm256_storeu_pd(out + i, _mm256_castsi256_pd(_mm256_andnot_si256(tiny, rounded)));
  }
  ScalarLoop<Op, ColumnL, ColumnR>(left, right, out, i, n);
}

template <std::uint8_t Op, bool ColumnL, bool ColumnR>
void Loop(const double* left, const double* right, double* out, std::size_t n) {
  if constexpr (Op != CodeOf(Operator::Power)) {  // "^" needs the extended unit
    if (HasAvx2()) return VectorLoop<Op, ColumnL, ColumnR>(left, right, out, n);
  }
  ScalarLoop<Op, ColumnL, ColumnR>(left, right, out, 0, n);
}

// At least one operand must be a column: the last branch treats the right one as a column without
// testing columnR.
template <std::uint8_t Op>
void Shaped(bool columnL, bool columnR, const double* left, const double* right, double* out,
            std::size_t n) {
  if (columnL && columnR) {
    Loop<Op, true, true>(left, right, out, n);
  } else if (columnL) {
    Loop<Op, true, false>(left, right, out, n);
  } else {
    Loop<Op, false, true>(left, right, out, n);
  }
}

}  // namespace

void OperateOnColumns(std::uint8_t op, const double* left, bool leftColumn, const double* right,
                      bool rightColumn, double* out, std::size_t n) {
  // The operator is chosen once per column, which keeps this test out of the loops over the
  // points.
  switch (op) {
    case CodeOf(Operator::Add):
      return Shaped<CodeOf(Operator::Add)>(leftColumn, rightColumn, left, right, out, n);
    case CodeOf(Operator::Subtract):
      return Shaped<CodeOf(Operator::Subtract)>(leftColumn, rightColumn, left, right, out, n);
    case CodeOf(Operator::Multiply):
      return Shaped<CodeOf(Operator::Multiply)>(leftColumn, rightColumn, left, right, out, n);
    case CodeOf(Operator::Divide):
      return Shaped<CodeOf(Operator::Divide)>(leftColumn, rightColumn, left, right, out, n);
    default:
      return Shaped<CodeOf(Operator::Power)>(leftColumn, rightColumn, left, right, out, n);
  }
}

}  // namespace orvelle::formula
