#pragma once

#include <array>
#include <cstdint>

namespace orvelle::diagram {

// The capacity of the spline arrays, in points.
inline constexpr int kSplineCapacity = 800;

// Spline arrays are indexed from 1; entry 0 is unused.
using SplineArray = std::array<double, kSplineCapacity + 1>;

// The interpolating cubic spline of Forsythe, Malcolm and Moler through (X[i], Y[i]),
// i = 1..N, with X strictly increasing (not checked): on [x_i, x_i+1] the spline is
// Y[i] + B[i] t + C[i] t^2 + D[i] t^3 with t = u - x_i, and entry N continues the last piece.
// The end conditions take the third derivative from the cubics through the first four and the
// last four points, so N = 3 gives the parabola and N = 2 the straight line. Writes B, C and D
// at 1..N (D is work space meanwhile); N < 2 writes nothing. Throws FloatFault for a zero
// divisor (two equal abscissas) or a double overflow, leaving the arrays partly written, and
// std::out_of_range for N above kSplineCapacity.
void SplineCoeffs(std::uint16_t N, const SplineArray& X, const SplineArray& Y, SplineArray& B,
                  SplineArray& C, SplineArray& D);

// The spline module's storage: the points, their coefficients and the interval found by the
// last evaluation. One object serves every spline plot of a diagram.
class CubicSpline {
 public:
  SplineArray SplineX{};
  SplineArray SplineY{};
  SplineArray SplineB{};
  SplineArray SplineC{};
  SplineArray SplineD{};
  std::int32_t SplineIndex = 1;

  // SplineCoeffs over this object's arrays.
  void Coefficients(std::uint16_t N);

  // The spline of the last Coefficients(N) at u. An abscissa inside the cached interval
  // SplineX[SplineIndex]..SplineX[SplineIndex + 1] (bounds included) needs no search; otherwise
  // a bisection over the whole range makes SplineIndex the largest K with x_K <= u, or 1 below
  // x_1. Below x_1 the first piece and above x_N entry N extend the spline. Throws
  // std::out_of_range for N above kSplineCapacity, FloatFault for a double overflow.
  double SplineEval(std::uint16_t N, double u);
};

}  // namespace orvelle::diagram
