#include "fit/RefinedCurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "common/FloatFault.h"
#include "common/Real6.h"

namespace orvelle::fit {
namespace {

using diagram::TColor;

std::uint8_t Halfway(std::uint8_t channel) {
  return static_cast<std::uint8_t>((channel + 256) / 2);
}

// A sample the diagram leaves out: GraphFunction makes a gap where its function faults.
[[noreturn]] void Gap() { RaiseFault(FaultKind::InvalidOperation); }

// The refined curve and its band's half width at the abscissas GraphFunction samples. It
// samples the same abscissas in the same order each time, so the first pass computes them and
// the later passes (after Rewind) read them back; an abscissa out of that order is computed.
class CurveSamples {
 public:
  struct Sample {
    long double X;
    refine::CurvePoint Point;
  };

  explicit CurveSamples(const refine::Refinement& refinement) : curve_(refinement) {}

  void Rewind() { next_ = 0; }

  // Evaluates the curve and its band at all of abscissas, in the order the passes ask for them:
  // at once, or one by one where the model or a slope faults at one of them.
  void Precompute(std::span<const Real6> abscissas) {
    std::vector<double> x;
    for (const Real6 u : abscissas) x.push_back(ToDouble(u));
    const std::optional<std::vector<refine::CurvePoint>> points = curve_.AtAll(x);
    for (std::size_t i = 0; i < x.size(); ++i) {
      samples_.push_back({abscissas[i], points ? (*points)[i] : curve_.At(x[i])});
    }
  }

  Sample At(Real6 x) {
    const long double u = x;
    if (next_ < samples_.size() && samples_[next_].X == u) return samples_[next_++];
    const Sample sample{u, curve_.At(static_cast<double>(u))};
    if (next_ == samples_.size()) {
      samples_.push_back(sample);
      ++next_;
    }
    return sample;
  }

  bool HasBand() const { return curve_.HasBand(); }
  // The samples computed so far, in their order.
  std::span<const Sample> Computed() const { return samples_; }

 private:
  refine::FittedCurve curve_;
  std::vector<Sample> samples_;
  std::size_t next_ = 0;
};

}  // namespace

TColor BandColor(TColor curve) {
  return diagram::RGBColor(Halfway(diagram::RedOf(curve)), Halfway(diagram::GreenOf(curve)),
                           Halfway(diagram::BlueOf(curve)));
}

namespace {

// The room beyond the curve and band on a side that grows, as a share of the new y range.
constexpr double kCoverRoom = 0.03;

// Widens the y extents of a diagram whose axes are still to be drawn so that they cover the
// samples' curve and band too, with a little room: a parabola's minimum or the band's upper line
// would otherwise lie outside the data's range and be left out. Each side grows by at most the
// data's own y range, so that a band that explodes where the fit is poorly determined leaves the
// data readable.
void CoverSamples(diagram::TDiagramImage& image, std::span<const CurveSamples::Sample> samples) {
  const double low = image.YMin, high = image.YMax;
  const double range = high - low;
  if (!(range > 0)) return;
  double lowest = low, highest = high;
  for (const CurveSamples::Sample& s : samples) {
    if (!s.Point.Y || !std::isfinite(*s.Point.Y)) continue;
    const double half =
        s.Point.HalfWidth && std::isfinite(*s.Point.HalfWidth) ? std::abs(*s.Point.HalfWidth) : 0.0;
    lowest = std::min(lowest, *s.Point.Y - half);
    highest = std::max(highest, *s.Point.Y + half);
  }
  // A side that grows gets a little room more, so that the band does not run along the axis.
  const double room = kCoverRoom * (highest - lowest);
  if (lowest < low) image.YMin = std::max(lowest - room, low - range);
  if (highest > high) image.YMax = std::min(highest + room, high + range);
}

}  // namespace

void DrawRefinedCurve(diagram::TDiagramImage& image, const refine::Refinement& refinement) {
  CurveSamples samples(refinement);

  // The samples first, at the abscissas of the diagram's mapping (which the y extents do not
  // change), so that the axes, drawn by the first plot, cover them.
  const bool axesDue = image.GraphAxes;
  image.GraphAxes = false;
  image.PrepareDiagram();
  try {
    samples.Precompute(image.GraphAbscissas());
  } catch (const FloatFault&) {  // GraphFunction meets the fault where it meets it
  }
  if (axesDue) CoverSamples(image, samples.Computed());
  image.GraphAxes = axesDue;

  if (samples.HasBand()) {
    const auto band = [&](double side) {
      return [&samples, side](Real6 x) -> Real6 {
        const CurveSamples::Sample s = samples.At(x);
        if (!s.Point.Y || !s.Point.HalfWidth) Gap();
        return static_cast<long double>(*s.Point.Y + side * *s.Point.HalfWidth);
      };
    };
    // The axes come first, with their own pens; then the band's pen, whose dashes leave what
    // lies under their gaps.
    image.PrepareDiagram();
    diagram::Canvas& canvas = image.GetCanvas();
    const TColor curveColor = image.PenColor;
    const std::uint8_t curveWidth = image.PenWidth;
    const diagram::CanvasPen pen = canvas.Pen();
    const diagram::TBrushStyle brushStyle = canvas.Brush().Style;
    image.PenColor = BandColor(curveColor);
    image.PenWidth = 1;
    canvas.SetPenStyle(diagram::TPenStyle::psDash);
    canvas.SetBrushStyle(diagram::TBrushStyle::bsClear);
    image.GraphFunction(band(-1));
    samples.Rewind();
    image.GraphFunction(band(1));
    samples.Rewind();
    image.PenColor = curveColor;
    image.PenWidth = curveWidth;
    canvas.SetPenStyle(pen.Style);
    canvas.SetBrushStyle(brushStyle);
  }
  image.GraphFunction([&samples](Real6 x) -> Real6 {
    const std::optional<double> y = samples.At(x).Point.Y;
    if (!y) Gap();
    return static_cast<long double>(*y);
  });
}

}  // namespace orvelle::fit
