/*
 * Pins the numeric results and the faults of the formula functions and operators. The tables look
 * a function up by its upper-case name, apply it to a long double and compare the outcome with a
 * figure rounded to Real6, because results are expected at that precision and not at the full
 * width of long double. Faults arrive as a thrown FloatFault, which FaultOf turns into its kind.
 * The power and operator tests call SignedPower and ApplyOperator directly.
 */
#include "formula/Functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "common/FloatFault.h"
#include "common/Real6.h"
#include "formula/FormulaItem.h"
#include "formula/Scanner.h"

namespace orvelle::formula {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Gives nullopt when the call returns a value, so an expected fault that never comes shows as a
// mismatch. Other exception types are not caught and fail the test.
std::optional<FaultKind> FaultOf(Function function, long double x) {
  try {
    ApplyFunction(function, x);
    return std::nullopt;
  } catch (const FloatFault& fault) {
    return fault.Kind();
  }
}

TEST(FunctionsTest, ValuesAreRoundedToReal6) {
  struct Case {
    const char* name;
    long double x;
    long double expected;
  } cases[] = {
      {"SQR", -3, 9},
      {"SQRT", 2, std::sqrt(2.0L)},
      {"SIN", kPi / 6, std::sin(kPi / 6)},
      {"SIN", 1e19L, 0},  // beyond 2^63
      {"COS", -1e19L, 0},
      {"COS", 0, 1},
      {"TG", 1, std::tan(1.0L)},
      {"CTG", 1, 1 / std::tan(1.0L)},
      {"ABS", -2.5L, 2.5L},
      {"EXP", 1, 2.718281828459045235360287471352662498L},
      {"EXP", -89, 0},
      {"LN", 1, 0},
      {"LG", 1000, 3},
      {"LG", 0.01L, -2},
      {"ARCTG", 1, kPi / 4},
      {"FRAC", -2.5L, -0.5L},
      {"FRAC", 2.75L, 0.75L},
      {"INT", -2.5L, -2},
      {"INT", 2.99L, 2},
      {"SGN", 0, 1},
      {"SGN", -1e-30L, -1},
      {"KUB", -2, -8},
      {"ARCCTG", 0, kPi / 2},
      {"ARCCTG", -1, 3 * kPi / 4},
      {"SEC", 0, 1},
      {"COSEC", kPi / 2, 1},
      {"SH", 1, std::sinh(1.0L)},
      {"CH", 1, std::cosh(1.0L)},
      {"ARSH", 1, std::asinh(1.0L)},
      {"ARSH", -1e10L, -std::asinh(1e10L)},
      {"ARCH", 1, 0},
      {"ARCH", 2, std::acosh(2.0L)},
      {"ARTH", 0.5L, std::atanh(0.5L)},
      {"ARTH", -0.5L, -std::atanh(0.5L)},
  };
  for (const Case& c : cases) {
    // The name has to be one FindFunction knows, since its optional is dereferenced directly.
    const long double value = ApplyFunction(*FindFunction(c.name), c.x);
    // An expected 0 makes the tolerance 0 as well, so LN(1) must be exactly 0, and so must
    // EXP(-89), whose true value of about 2.2e-39 underflows.
    const long double expected = RoundToReal6(c.expected);
    // One unit of the 40th bit at most: the library's last bit may differ from the formula's.
    EXPECT_NEAR(value, expected, std::fabs(expected) * 0x1p-39L) << c.name << "(" << c.x << ")";
    // Rounding again changes nothing only when the value already fits a Real6. This catches
    // surplus long double bits that the tolerance above would let through.
    EXPECT_EQ(value, RoundToReal6(value)) << c.name << " not rounded";
  }
}

TEST(FunctionsTest, ExactCasesAreExact) {
  EXPECT_EQ(ApplyFunction(Function::Lg, 1000), 3);
  EXPECT_EQ(ApplyFunction(Function::Arcctg, 0), 0x1.921fb54442p+0L);  // the Real6 nearest pi/2
  // SH and CH are each rounded to Real6 before the division, which puts TH(0.5) one unit of the
  // last bit above the Real6 nearest tanh 0.5 (0x1.d9353d7568p-2).
  EXPECT_EQ(ApplyFunction(Function::Th, 0.5L), 0x1.d9353d756ap-2L);
  EXPECT_EQ(ApplyFunction(Function::Cth, 0.5L), 0x1.14fc6ceb08p+1L);
  EXPECT_EQ(ApplyFunction(Function::Sqrt, 16), 4);
  EXPECT_EQ(ApplyFunction(Function::Th, 0), 0);
}

TEST(FunctionsTest, FaultsAreDetected) {
  constexpr auto kInvalid = FaultKind::InvalidOperation;
  constexpr auto kZero = FaultKind::DivisionByZero;
  constexpr auto kOverflow = FaultKind::Overflow;
  struct Case {
    const char* name;
    long double x;
    FaultKind kind;
  } cases[] = {
      {"SQRT", -1, kInvalid},    {"LN", -1, kInvalid},      {"LG", -0.5L, kInvalid},
      {"ARCH", 0.5L, kInvalid},  {"ARCH", -2, kInvalid},    {"ARTH", 1.5L, kInvalid},
      {"ARTH", -2, kInvalid},    {"LN", 0, kZero},          {"LG", 0, kZero},
      {"CTG", 0, kZero},         {"COSEC", 0, kZero},       {"CTH", 0, kZero},
      {"ARTH", 1, kZero},        {"ARTH", -1, kZero},       {"EXP", 89, kOverflow},
      {"EXP", 1e30L, kOverflow}, {"SQR", 2e19L, kOverflow}, {"KUB", 1e13L, kOverflow},
      {"SH", 100, kOverflow},    {"SH", -100, kOverflow},   {"CH", 1e6L, kOverflow},
      {"TH", 100, kOverflow},    {"TG", 1e19L, kInvalid},   {"CTG", 1e19L, kInvalid},
      {"SEC", 1e19L, kZero},     {"COSEC", -1e19L, kZero},  {"CTH", 1e-39L, kZero},
  };
  // Several kinds follow from the intermediate results. Beyond 2^63 SIN and COS count as 0, so
  // TG(1e19) is 0/0 and invalid, while SEC(1e19) is 1/0. TH(100) overflows although tanh is near
  // 1, because SH and CH come first.
  for (const Case& c : cases) {
    EXPECT_EQ(FaultOf(*FindFunction(c.name), c.x), c.kind) << c.name << "(" << c.x << ")";
  }
}

TEST(FunctionsTest, SignedPowerKeepsTheSignOfTheBase) {
  // The sign of the base is carried over to the result: -2 to the power 2 gives -4, not 4, and -8
  // to the power 1/3 gives -2.
  EXPECT_EQ(RoundToReal6(SignedPower(-8, 1.0L / 3)), -2);
  EXPECT_EQ(RoundToReal6(SignedPower(-2, 2)), -4);
  EXPECT_EQ(RoundToReal6(SignedPower(2, 10)), 1024);
  EXPECT_EQ(RoundToReal6(SignedPower(4, -0.5L)), 0.5L);
  // A base of 0 throws even for the exponents 2 and 0.
  EXPECT_THROW(SignedPower(0, 2), FloatFault);
  EXPECT_THROW(SignedPower(0, 0), FloatFault);
}

TEST(FunctionsTest, OperatorsRoundAndFault) {
  // With 40 significant bits the next Real6 after 1 is 1 + 2^-39. Adding 2^-41 is a quarter of
  // that step and falls back to 1; adding 2^-40 is exactly half of it.
  EXPECT_EQ(ApplyOperator(Operator::Add, 1, 0x1p-41L), 1);
  EXPECT_EQ(ApplyOperator(Operator::Add, 1, 0x1p-40L),
            1 + 0x1p-39L);  // the half rounds away from zero
  EXPECT_EQ(ApplyOperator(Operator::Subtract, 2, 5), -3);
  EXPECT_EQ(ApplyOperator(Operator::Divide, 1, 4), 0.25L);
  // The product 2^-200 is too small and becomes 0 without a fault, whereas 2^130 below is too
  // large and throws.
  EXPECT_EQ(ApplyOperator(Operator::Multiply, 0x1p-100L, 0x1p-100L), 0);
  EXPECT_THROW(ApplyOperator(Operator::Divide, 0, 0), FloatFault);
  EXPECT_THROW(ApplyOperator(Operator::Multiply, 0x1p100L, 0x1p30L), FloatFault);
}

}  // namespace
}  // namespace orvelle::formula
