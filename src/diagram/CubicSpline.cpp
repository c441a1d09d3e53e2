#include "diagram/CubicSpline.h"

#include <stdexcept>

#include "diagram/FaultArithmetic.h"

namespace orvelle::diagram {
namespace {

void CheckCount(std::uint16_t n) {
  if (n > kSplineCapacity) throw std::out_of_range("more spline points than the arrays hold");
}

}  // namespace

// Every value is stored into its double entry right after it is computed, as the scheme is
// written; the arithmetic between the stores runs in extended precision.
void SplineCoeffs(std::uint16_t N, const SplineArray& X, const SplineArray& Y, SplineArray& B,
                  SplineArray& C, SplineArray& D) {
  CheckCount(N);
  if (N < 2) return;
  using L = long double;
  if (N == 2) {
    B[1] = StoreDouble(Divide(L{Y[2]} - Y[1], L{X[2]} - X[1]));
    C[1] = 0;
    D[1] = 0;
    B[2] = B[1];
    C[2] = 0;
    D[2] = 0;
    return;
  }
  const int n = N;
  // The tridiagonal system: B the diagonal, D the off-diagonal, C the right-hand side.
  D[1] = StoreDouble(L{X[2]} - X[1]);
  C[2] = StoreDouble(Divide(L{Y[2]} - Y[1], D[1]));
  for (int i = 2; i <= n - 1; ++i) {
    D[i] = StoreDouble(L{X[i + 1]} - X[i]);
    B[i] = StoreDouble(2 * (L{D[i - 1]} + D[i]));
    C[i + 1] = StoreDouble(Divide(L{Y[i + 1]} - Y[i], D[i]));
    C[i] = StoreDouble(L{C[i + 1]} - C[i]);
  }
  // End conditions: the third derivative of the cubics through the end points.
  B[1] = -D[1];
  B[n] = -D[n - 1];
  C[1] = 0;
  C[n] = 0;
  if (n >= 4) {
    C[1] = StoreDouble(Divide(C[3], L{X[4]} - X[2]) - Divide(C[2], L{X[3]} - X[1]));
    C[n] = StoreDouble(Divide(C[n - 1], L{X[n]} - X[n - 2]) -
                       Divide(C[n - 2], L{X[n - 1]} - X[n - 3]));
    C[1] = StoreDouble(Divide(L{C[1]} * D[1] * D[1], L{X[4]} - X[1]));
    C[n] = StoreDouble(Divide(-L{C[n]} * D[n - 1] * D[n - 1], L{X[n]} - X[n - 3]));
  }
  for (int i = 2; i <= n; ++i) {
    const double t = StoreDouble(Divide(D[i - 1], B[i - 1]));
    B[i] = StoreDouble(L{B[i]} - L{t} * D[i - 1]);
    C[i] = StoreDouble(L{C[i]} - L{t} * C[i - 1]);
  }
  C[n] = StoreDouble(Divide(C[n], B[n]));
  for (int i = n - 1; i >= 1; --i) {
    C[i] = StoreDouble(Divide(L{C[i]} - L{D[i]} * C[i + 1], B[i]));
  }
  // C now holds a sixth of the second derivatives; turn them into the polynomial coefficients.
  B[n] =
      StoreDouble(Divide(L{Y[n]} - Y[n - 1], D[n - 1]) + L{D[n - 1]} * (L{C[n - 1]} + 2 * L{C[n]}));
  for (int i = 1; i <= n - 1; ++i) {
    B[i] = StoreDouble(Divide(L{Y[i + 1]} - Y[i], D[i]) - L{D[i]} * (L{C[i + 1]} + 2 * L{C[i]}));
    D[i] = StoreDouble(Divide(L{C[i + 1]} - C[i], D[i]));
    C[i] = StoreDouble(3 * L{C[i]});
  }
  C[n] = StoreDouble(3 * L{C[n]});
  D[n] = D[n - 1];
}

void CubicSpline::Coefficients(std::uint16_t N) {
  SplineCoeffs(N, SplineX, SplineY, SplineB, SplineC, SplineD);
}

double CubicSpline::SplineEval(std::uint16_t N, double u) {
  CheckCount(N);
  std::int32_t& i = SplineIndex;
  if (i >= N || i < 1) i = 1;
  if (u < SplineX[i] || u > SplineX[i + 1]) {
    i = 1;
    std::int32_t j = N + 1;
    do {
      const std::int32_t k = (i + j) / 2;
      if (u < SplineX[k]) {
        j = k;
      } else {
        i = k;
      }
    } while (j > i + 1);
  }
  using L = long double;
  const double t = StoreDouble(L{u} - SplineX[i]);
  return StoreDouble(SplineY[i] + L{t} * (SplineB[i] + L{t} * (SplineC[i] + L{t} * SplineD[i])));
}

}  // namespace orvelle::diagram
