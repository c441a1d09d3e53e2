/*
 * Draws a spline for given points as short straight segments. Both plots first load the points and
 * coefficients into the shared spline_ through CopyToSpline; one then walks along the axis by
 * Step, the other fills a sample table and joins its entries.
 */
#include <stdexcept>

#include "diagram/DiagramImage.h"
#include "diagram/FaultArithmetic.h"

namespace orvelle::diagram {

void TDiagramImage::CopyToSpline(PointSource Points, std::int32_t N) {
  if (N > kSplineCapacity || (N > 0 && static_cast<std::size_t>(N) > Points.size())) {
    throw std::out_of_range("more spline points than the arrays hold");
  }
  // The spline arrays count from 1, the caller's view from 0.
  for (std::int32_t i = 1; i <= N; ++i) {
    spline_.SplineX[i] = static_cast<long double>(Points[i - 1].x);
    spline_.SplineY[i] = static_cast<long double>(Points[i - 1].y);
  }
  spline_.Coefficients(static_cast<std::uint16_t>(N < 0 ? 0 : N));
}

void TDiagramImage::PlotSpline(PointSource Points, std::int32_t N, Real6 Step) {
  CopyToSpline(Points, N);
  const auto n = static_cast<std::uint16_t>(N < 0 ? 0 : N);
  PrepareDiagram();
  const auto pixelOf = [&](Real6 u) {
    return Pixel{XToPixel(u), YToPixel(spline_.SplineEval(n, u))};
  };
  Real6 u = XMin;
  // With xScale_ 50, a range of 0 to 10 and Step 5, a is 0, b is 100 and u advances by 0.1.
  const std::int32_t a = RoundToInt32(Divide(static_cast<long double>(xScale_) * XMin, Step));
  const std::int32_t b = RoundToInt32(Divide(static_cast<long double>(xScale_) * XMax, Step));
  // A 64-bit i can pass b even at the largest 32-bit value.
  for (std::int64_t i = a; i <= b; ++i) {
    const Pixel p = pixelOf(u);
    if (i == b) {
      // The last segment ends exactly at XMax, whatever rounding u has gathered.
      u = XMax;
    } else {
      u = static_cast<long double>(u) + Divide(Step, xScale_);
    }
    DrawSegmentInside(p, pixelOf(u));
  }
}

void TDiagramImage::PlotSplineX(PointSource Points, std::int32_t N, std::int32_t M) {
  CopyToSpline(Points, N);
  const auto n = static_cast<std::uint16_t>(N < 0 ? 0 : N);
  if (M > kSplineCapacity) M = kSplineCapacity;
  // A range of 0 to 10 with M = 5 gives samples at 0, 2, 4, 6 and 8; M = 0 faults here.
  const Real6 h = Divide(static_cast<long double>(XMax) - XMin, M);
  for (std::int32_t i = 1; i <= M; ++i) {
    DataPoint& sample = splineSamples_[i];
    sample.x = XMin + static_cast<long double>(h) * (i - 1);
    sample.y = spline_.SplineEval(n, sample.x);
  }
  PrepareDiagram();
  const auto pixelOf = [this](const DataPoint& sample) {
    return Pixel{XToPixel(sample.x), YToPixel(sample.y)};
  };
  Pixel p = pixelOf(splineSamples_[1]);
  for (std::int32_t i = 1; i <= M; ++i) {
    const Pixel q = pixelOf(splineSamples_[i]);
    DrawSegmentInside(p, q);
    p = q;
  }
}

}  // namespace orvelle::diagram
