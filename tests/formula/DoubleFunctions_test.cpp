#include "formula/DoubleFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/FloatFault.h"
#include "common/Real6.h"
#include "formula/ColumnFunctions.h"
#include "formula/Functions.h"
#include "formula/internal/ProcessorFeatures.h"
#include "formula/internal/VectorFunctionValues.h"

namespace orvelle::formula {
namespace {

// The tables name the functions by the numbers they are stored as.
Function Fn(std::uint8_t code) { return static_cast<Function>(code); }

struct Sampled {
  std::uint8_t code;
  const char* name;
  std::function<double(double)> inDouble;
  std::function<long double(long double)> extended;
  std::function<double(std::mt19937&)> argument;
};

// A Real6 argument: log-uniform magnitude between 2^low and 2^high, random sign when signed.
double LogUniform(std::mt19937& rng, double low, double high, bool sign) {
  std::uniform_real_distribution<double> exponent(low, high);
  double x = std::exp2(exponent(rng));
  if (sign && rng() % 2) x = -x;
  return ToDouble(Real6(x));
}

std::vector<Sampled> Functions() {
  return {
      {2, "SQRT", [](double x) { return std::sqrt(x); }, [](long double x) { return std::sqrt(x); },
       [](std::mt19937& r) { return LogUniform(r, -100, 100, false); }},
      {3, "SIN", [](double x) { return std::sin(x); }, [](long double x) { return std::sin(x); },
       [](std::mt19937& r) { return LogUniform(r, -30, 20, true); }},
      {4, "COS", [](double x) { return std::cos(x); }, [](long double x) { return std::cos(x); },
       [](std::mt19937& r) { return LogUniform(r, -30, 20, true); }},
      {8, "EXP", [](double x) { return std::exp(x); }, [](long double x) { return std::exp(x); },
       [](std::mt19937& r) { return LogUniform(r, -40, 6.4, true); }},
      {9, "LN", [](double x) { return std::log(x); }, [](long double x) { return std::log(x); },
       [](std::mt19937& r) {
         // Near 1 as often as anywhere else, where the logarithm is small.
         if (r() % 2) return ToDouble(Real6(1.0 + LogUniform(r, -38, -1, true)));
         return LogUniform(r, -120, 120, false);
       }},
      {11, "ARCTG", [](double x) { return std::atan(x); },
       [](long double x) { return std::atan(x); },
       [](std::mt19937& r) { return LogUniform(r, -60, 60, true); }},
  };
}

// The functions that ApplyInDouble composes of one or two steps over the C library's, with the
// extended forms the program computes.
std::vector<Sampled> ComposedFunctions() {
  const auto trig = [](std::mt19937& r) { return LogUniform(r, -30, 20, true); };
  return {
      {5, "TG", [](double x) { return std::tan(x); },
       [](long double x) { return std::sin(x) / std::cos(x); }, trig},
      {6, "CTG", [](double x) { return 1.0 / std::tan(x); },
       [](long double x) { return std::cos(x) / std::sin(x); }, trig},
      {10, "LG", [](double x) { return std::log10(x); },
       [](long double x) { return std::log(x) / std::log(10.0L); },
       [](std::mt19937& r) { return LogUniform(r, -120, 120, false); }},
      {15, "KUB", [](double x) { return (x * x) * x; }, [](long double x) { return (x * x) * x; },
       [](std::mt19937& r) { return LogUniform(r, -40, 40, true); }},
      {17, "SEC", [](double x) { return 1.0 / std::cos(x); },
       [](long double x) { return 1.0L / std::cos(x); }, trig},
      {18, "COSEC", [](double x) { return 1.0 / std::sin(x); },
       [](long double x) { return 1.0L / std::sin(x); }, trig},
  };
}

std::vector<Sampled> AllFunctions() {
  std::vector<Sampled> all = Functions();
  for (Sampled& f : ComposedFunctions()) all.push_back(std::move(f));
  return all;
}

// The largest distance between a double function and its extended form, in ulps of the double
// result, must stay far below the guard that ApplyInDouble keeps from every Real6 midpoint.
TEST(DoubleFunctionsTest, DoubleResultsLieWithinThreeUlpsOfTheExtendedOnes) {
  std::mt19937 rng(11);
  for (const Sampled& f : AllFunctions()) {
    long double worst = 0;
    for (int i = 0; i < 300000; ++i) {
      const double x = f.argument(rng);
      const double d = f.inDouble(x);
      if (d == 0 || !std::isfinite(d)) continue;
      const long double ulp = std::ldexp(1.0L, std::ilogb(d) - 52);
      worst = std::max(worst, std::fabs(f.extended(x) - d) / ulp);
    }
    EXPECT_LT(worst, 3.0L) << f.name;
    EXPECT_LT(worst * 5, static_cast<long double>(kDoubleFunctionGuard)) << f.name;
    RecordProperty(std::string(f.name) + "_worst_ulps", std::to_string(static_cast<double>(worst)));
  }
}

// Where the double function decides, its value is the extended function's, bit for bit; and it
// decides nearly always.
TEST(DoubleFunctionsTest, AcceptedResultsAreTheExtendedFunctionsRounded) {
  std::mt19937 rng(12);
  for (const Sampled& f : AllFunctions()) {
    int accepted = 0;
    constexpr int kSamples = 300000;
    for (int i = 0; i < kSamples; ++i) {
      const double x = f.argument(rng);
      double fast = 0;
      if (!ApplyInDouble(Fn(f.code), x, fast)) continue;
      ++accepted;
      ASSERT_EQ(Real6(fast).RawBytes(), Real6(ApplyFunction(Fn(f.code), x)).RawBytes())
          << f.name << "(" << x << ")";
      ASSERT_EQ(static_cast<long double>(fast), ApplyFunction(Fn(f.code), x)) << f.name;
    }
    EXPECT_GT(accepted, kSamples * 99 / 100) << f.name;
  }
}

// Faults, the ends of the Real6 range and the arguments beyond the double sine's reach are the
// extended functions' own.
TEST(DoubleFunctionsTest, FaultsAndLimitsAreLeftToTheExtendedFunctions) {
  const struct {
    std::uint8_t code;
    double x;
  } cases[] = {{2, -1},     {2, 0},       {9, 0},  {9, -2}, {9, 1},   {8, 89},    {8, -89},
               {3, 0x1p21}, {4, -0x1p70}, {3, 0},  {11, 0}, {7, -2},  {1, 3},     {12, 2.5},
               {16, 1},     {6, 0},       {18, 0}, {10, 0}, {10, -1}, {15, 1e13}, {5, 0x1p21}};
  for (const auto& c : cases) {
    double result = 12345;
    EXPECT_FALSE(ApplyInDouble(Fn(c.code), c.x, result)) << int{c.code} << " " << c.x;
    EXPECT_EQ(result, 12345);
  }
}

// The same measurement for the vector functions that the column evaluation uses.
TEST(DoubleFunctionsTest, VectorResultsLieWithinFiveUlpsOfTheExtendedOnes) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2";
  std::mt19937 rng(13);
  for (const Sampled& f : Functions()) {
    std::vector<double> x(300000), y(x.size());
    for (double& v : x) v = f.argument(rng);
    VectorFunctionValues(Fn(f.code), x.data(), y.data(), x.size());
    long double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (y[i] == 0 || !std::isfinite(y[i])) continue;
      const long double ulp = std::ldexp(1.0L, std::ilogb(y[i]) - 52);
      worst = std::max(worst, std::fabs(f.extended(x[i]) - y[i]) / ulp);
    }
    EXPECT_LT(worst, 5.0L) << f.name;
    EXPECT_LT(worst * 8, static_cast<long double>(kVectorFunctionGuard)) << f.name;
    RecordProperty(std::string(f.name) + "_vector_worst_ulps",
                   std::to_string(static_cast<double>(worst)));
  }
}

// Long columns of each vector function: every value is ApplyFunction's, bit for bit.
TEST(DoubleFunctionsTest, LongColumnsAreTheExtendedFunctionsRounded) {
  std::mt19937 rng(15);
  FunctionMemo memo;
  for (const Sampled& f : Functions()) {
    std::vector<double> x(400000), out(x.size());
    for (double& v : x) v = f.argument(rng);
    ApplyOnColumn(Fn(f.code), x.data(), out.data(), x.size(), memo);
    for (std::size_t i = 0; i < x.size(); ++i) {
      ASSERT_EQ(static_cast<long double>(out[i]), ApplyFunction(Fn(f.code), x[i]))
          << f.name << "(" << x[i] << ")";
    }
  }
}

// A column of every function, with arguments that fault or leave the double functions' domain
// mixed in: each value is ApplyFunction's, and the column faults when some point faults.
TEST(DoubleFunctionsTest, ColumnsAreTheExtendedFunctionsRounded) {
  std::mt19937 rng(14);
  const std::vector<Sampled> sampled = AllFunctions();
  FunctionMemo memo;
  int faults = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::uint8_t code = static_cast<std::uint8_t>(1 + rng() % 25);
    const Sampled& f = sampled[rng() % sampled.size()];
    std::vector<double> x(1 + rng() % 23), out(x.size());
    for (double& v : x) {
      switch (rng() % 8) {
        case 0:
          v = 0;
          break;
        case 1:
          v = -f.argument(rng);
          break;
        case 2:
          v = ToDouble(Real6(std::ldexp(1.0, 20 + static_cast<int>(rng() % 50))));
          break;
        default:
          v = f.argument(rng);
          break;
      }
    }
    bool anyFault = false;
    std::vector<long double> expected(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      try {
        expected[i] = ApplyFunction(Fn(code), x[i]);
      } catch (const FloatFault&) {
        anyFault = true;
      }
    }
    try {
      ApplyOnColumn(Fn(code), x.data(), out.data(), x.size(), memo);
      ASSERT_FALSE(anyFault) << int{code};
      for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_EQ(static_cast<long double>(out[i]), expected[i]) << int{code} << "(" << x[i] << ")";
      }
    } catch (const FloatFault&) {
      ASSERT_TRUE(anyFault) << int{code};
      ++faults;
    }
  }
  EXPECT_GT(faults, 1000);
}

}  // namespace
}  // namespace orvelle::formula
