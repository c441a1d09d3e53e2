#include "diagram/CubicSpline.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/FloatFault.h"

namespace orvelle::diagram {
namespace {

CubicSpline Through(const std::vector<double>& xs, const std::function<double(double)>& f) {
  CubicSpline s;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    s.SplineX[i + 1] = xs[i];
    s.SplineY[i + 1] = f(xs[i]);
  }
  s.Coefficients(static_cast<std::uint16_t>(xs.size()));
  return s;
}

// The spline reproduces the polynomials its end conditions are made for, inside the points and
// beyond both ends.
TEST(CubicSpline, ReproducesLineParabolaAndCubic) {
  struct Case {
    const char* name;
    std::vector<double> xs;
    std::function<double(double)> f;
  } cases[] = {
      {"line", {1, 3}, [](double x) { return 2 * x - 1; }},
      {"parabola", {0, 1, 3}, [](double x) { return x * x + 1; }},
      {"cubic", {0, 1, 2.5, 3, 4.5, 6}, [](double x) { return x * x * x - 2 * x * x + 3; }},
      // The fewest points whose end conditions come from the cubics through four points.
      {"cubic through four", {0, 1, 2.5, 4}, [](double x) { return x * x * x - 2 * x * x + 3; }},
  };
  for (const Case& c : cases) {
    CubicSpline s = Through(c.xs, c.f);
    const auto n = static_cast<std::uint16_t>(c.xs.size());
    for (double u : {-2.0, -0.5, 0.0, 0.7, 1.0, 1.7, 2.9, 3.0, 4.0, 5.2, 6.0, 7.5, 10.0}) {
      EXPECT_NEAR(s.SplineEval(n, u), c.f(u), 1e-9 * (1 + std::abs(c.f(u)))) << c.name << " " << u;
    }
  }
}

TEST(CubicSpline, LineCoefficients) {
  CubicSpline s = Through({1, 3}, [](double x) { return 2 * x - 1; });
  EXPECT_EQ(s.SplineB[1], 2);
  EXPECT_EQ(s.SplineB[2], 2);
  EXPECT_EQ(s.SplineC[1], 0);
  EXPECT_EQ(s.SplineD[2], 0);
}

// Through exactly four points of x^3 - 2x^2 + 3 the pieces are that cubic: at x = 0 the slope
// 0, half the second derivative -2, a sixth of the third 1; at x = 4 the slope 32 and 10.
TEST(CubicSpline, FourPointCoefficientsAreTheCubics) {
  CubicSpline s = Through({0, 1, 2.5, 4}, [](double x) { return x * x * x - 2 * x * x + 3; });
  struct Case {
    int i;
    double b, c, d;
  } cases[] = {{1, 0, -2, 1}, {2, -1, 1, 1}, {3, 8.75, 5.5, 1}, {4, 32, 10, 1}};
  for (const Case& c : cases) {
    EXPECT_NEAR(s.SplineB[c.i], c.b, 1e-12) << c.i;
    EXPECT_NEAR(s.SplineC[c.i], c.c, 1e-12) << c.i;
    EXPECT_NEAR(s.SplineD[c.i], c.d, 1e-12) << c.i;
  }
}

TEST(CubicSpline, FewerThanTwoPointsWriteNothing) {
  CubicSpline s;
  s.SplineB[1] = 7;
  s.SplineX[1] = 1;
  s.Coefficients(1);
  EXPECT_EQ(s.SplineB[1], 7);
}

// Increasing abscissas search only when they pass the right end of the cached interval, bounds
// included; a search finds the largest K with x_K <= u, and an abscissa returns its ordinate.
TEST(CubicSpline, KeepsTheCachedIntervalAndSearchesWhenLeavingIt) {
  CubicSpline s = Through({1, 2, 3, 4, 5, 6}, [](double x) { return x * x; });
  s.SplineEval(6, 1.5);
  EXPECT_EQ(s.SplineIndex, 1);
  s.SplineEval(6, 2.0);  // the right bound of [1, 2]: no search
  EXPECT_EQ(s.SplineIndex, 1);
  s.SplineEval(6, 2.1);
  EXPECT_EQ(s.SplineIndex, 2);
  EXPECT_EQ(s.SplineEval(6, 4.0), 16.0);  // found by search, at the abscissa exactly
  EXPECT_EQ(s.SplineIndex, 4);
  s.SplineEval(6, 0.5);
  EXPECT_EQ(s.SplineIndex, 1);
  s.SplineEval(6, 9.0);
  EXPECT_EQ(s.SplineIndex, 6);  // entry N continues the last piece
  s.SplineEval(3, 1.5);         // fewer points now: the index comes back into range
  EXPECT_EQ(s.SplineIndex, 1);
}

TEST(CubicSpline, EqualAbscissasFault) {
  struct Case {
    std::vector<double> ys;
    FaultKind kind;
  } cases[] = {{{0, 1, 2}, FaultKind::DivisionByZero}, {{1, 1, 2}, FaultKind::InvalidOperation}};
  for (const Case& c : cases) {
    CubicSpline s;
    const double xs[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
      s.SplineX[i + 1] = xs[i];
      s.SplineY[i + 1] = c.ys[i];
    }
    try {
      s.Coefficients(3);
      ADD_FAILURE() << "no fault";
    } catch (const FloatFault& fault) {
      EXPECT_EQ(fault.Kind(), c.kind);
    }
  }
}

TEST(CubicSpline, MoreThanTheCapacityIsRefused) {
  CubicSpline s;
  EXPECT_THROW(s.Coefficients(801), std::out_of_range);
  EXPECT_THROW(s.SplineEval(801, 0), std::out_of_range);
}

}  // namespace
}  // namespace orvelle::diagram
