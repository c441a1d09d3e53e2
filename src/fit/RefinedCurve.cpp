#include "fit/RefinedCurve.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "common/FloatFault.h"
#include "refine/PreciseModel.h"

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
    std::optional<double> Y, HalfWidth;
  };

  CurveSamples(refine::PreciseModel& model, const refine::Refinement& refinement)
      : model_(model), refinement_(refinement) {}

  void Rewind() { next_ = 0; }

  Sample At(Real6 x) {
    const long double u = x;
    if (next_ < samples_.size() && samples_[next_].X == u) return samples_[next_++];
    const std::span<const double> p = refinement_.Result.Parameters;
    const auto at = static_cast<double>(u);
    Sample sample{u, std::nullopt, std::nullopt};
    double value;
    const std::span<double> gradient(gradient_.data(), p.size());
    if (model_.ValueAndGradient(at, p, value, gradient)) {
      sample.Y = value;
      sample.HalfWidth = refine::ConfidenceHalfWidth(*refinement_.Statistics, gradient);
    } else {
      sample.Y = model_.Value(at, p);  // a value where a slope is not finite
    }
    if (next_ == samples_.size()) {
      samples_.push_back(sample);
      ++next_;
    }
    return sample;
  }

 private:
  refine::PreciseModel& model_;
  const refine::Refinement& refinement_;
  std::vector<Sample> samples_;
  std::size_t next_ = 0;
  std::array<double, refine::kMaxParameters> gradient_{};
};

}  // namespace

TColor BandColor(TColor curve) {
  return diagram::RGBColor(Halfway(diagram::RedOf(curve)), Halfway(diagram::GreenOf(curve)),
                           Halfway(diagram::BlueOf(curve)));
}

void DrawRefinedCurve(diagram::TDiagramImage& image, const refine::Refinement& refinement) {
  refine::PreciseModel model = *refinement.Model;  // its own work registers
  CurveSamples samples(model, refinement);

  if (refinement.Statistics->NoErrors.empty()) {
    const auto band = [&](double side) {
      return [&samples, side](Real6 x) -> Real6 {
        const CurveSamples::Sample s = samples.At(x);
        if (!s.Y || !s.HalfWidth) Gap();
        return static_cast<long double>(*s.Y + side * *s.HalfWidth);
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
    const std::optional<double> y = samples.At(x).Y;
    if (!y) Gap();
    return static_cast<long double>(*y);
  });
}

}  // namespace orvelle::fit
