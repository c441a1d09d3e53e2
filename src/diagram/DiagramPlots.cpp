#include <optional>
#include <stdexcept>
#include <vector>

#include "common/FloatFault.h"
#include "diagram/DiagramImage.h"
#include "diagram/FaultArithmetic.h"

namespace orvelle::diagram {
namespace {

// The number of points to draw: the first n, none for n <= 0; more than the array holds is a
// caller's fault that must not read past its end.
std::size_t FirstPoints(const PointSource& points, std::int32_t n) {
  if (n <= 0) return 0;
  if (static_cast<std::size_t>(n) > points.size()) {
    throw std::out_of_range("point count beyond the point array");
  }
  return static_cast<std::size_t>(n);
}

}  // namespace

void TDiagramImage::DrawSegmentInside(Pixel p, Pixel q, const ExactLine* exact) {
  if (!segmentBounds_) segmentBounds_ = PlotPixelBounds();
  if (segmentBounds_->Contains(p.X, p.Y) && segmentBounds_->Contains(q.X, q.Y)) {
    canvas_.MoveTo(p.X, p.Y);
    if (exact) canvas_.HintExactLine(*exact);
    canvas_.LineTo(q.X, q.Y);
  }
}

void TDiagramImage::GraphPlot(PointSource Points, std::int32_t N) {
  const std::size_t count = FirstPoints(Points, N);
  PrepareDiagram();
  for (std::size_t i = 0; i < count; ++i) {
    const Pixel dot{XToPixel(Points[i].x), YToPixel(Points[i].y)};
    DrawSegmentInside(dot, dot);
  }
}

void TDiagramImage::PlotDiagram(PointSource Points, std::int32_t N) {
  const std::size_t count = FirstPoints(Points, N);
  PrepareDiagram();
  if (count == 0) return;
  // A clamped y maps outside the plot rectangle, so the segments touching it are left out.
  const auto pixelOf = [this](const DataPoint& point) {
    const long double y = point.y;
    Real6 clamped = point.y;
    if (y > YMax) {
      clamped = static_cast<long double>(YMax) + 10;
    } else if (y < YMin) {
      clamped = static_cast<long double>(YMin) - 10;
    }
    return Pixel{XToPixel(point.x), YToPixel(clamped)};
  };
  Pixel p = pixelOf(Points[0]);
  for (std::size_t i = 0; i < count; ++i) {
    const Pixel q = pixelOf(Points[i]);
    DrawSegmentInside(p, q);
    p = q;
  }
}

void TDiagramImage::GraphFunction(TGraphFunc F) { GraphFunction(GraphCallable(F)); }

template <class Visit>
void TDiagramImage::ForEachAbscissa(Visit&& visit) const {
  Real6 u = XMin;
  visit(u);
  const std::int32_t a = RoundToInt32(static_cast<long double>(xScale_) * XMin);
  const std::int32_t b = RoundToInt32(static_cast<long double>(xScale_) * XMax);
  for (std::int64_t i = a; i <= b; ++i) {
    if (i == b) {
      u = XMax;
    } else {
      u = static_cast<long double>(u) + Divide(1, xScale_);
    }
    visit(u);
  }
}

void TDiagramImage::GraphFunction(const GraphCallable& F) {
  PrepareDiagram();
  struct Sample {
    Pixel At;
    double ExactX, ExactY;
  };
  // A sample where the curve is undefined, or lies too far off to map, is a gap in the curve.
  const auto sample = [&](Real6 u) -> std::optional<Sample> {
    const std::int32_t x = XToPixel(u);
    try {
      const Real6 y = F(u);
      return Sample{{x, YToPixel(y)}, ExactXPixel(u), ExactYPixel(y)};
    } catch (const FloatFault&) {
      return std::nullopt;
    }
  };
  std::optional<Sample> p;
  ForEachAbscissa([&](Real6 u) {
    const std::optional<Sample> q = sample(u);
    if (p && q) {
      const ExactLine exact{p->ExactX, p->ExactY, q->ExactX, q->ExactY};
      DrawSegmentInside(p->At, q->At, &exact);
    }
    p = q;
  });
}

std::vector<Real6> TDiagramImage::GraphAbscissas() const {
  std::vector<Real6> abscissas;
  ForEachAbscissa([&abscissas](Real6 u) { abscissas.push_back(u); });
  return abscissas;
}

}  // namespace orvelle::diagram
