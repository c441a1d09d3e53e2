#include "fit/RefinedCurve.h"

#include <optional>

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

}  // namespace

TColor BandColor(TColor curve) {
  return diagram::RGBColor(Halfway(diagram::RedOf(curve)), Halfway(diagram::GreenOf(curve)),
                           Halfway(diagram::BlueOf(curve)));
}

void DrawRefinedCurve(diagram::TDiagramImage& image, std::string_view formula,
                      const refine::Refinement& refinement) {
  refine::PreciseModel model(formula);
  const refine::FitStatistics& statistics = *refinement.Statistics;
  const std::span<const double> p = refinement.Result.Parameters;
  const auto value = [&](Real6 x) -> double {
    const std::optional<double> y = model.Value(static_cast<long double>(x), p);
    if (!y) Gap();
    return *y;
  };

  if (statistics.NoErrors.empty()) {
    const auto band = [&](double side) {
      return [&, side](Real6 x) -> Real6 {
        const double y = value(x);
        const std::optional<double> halfWidth =
            refine::ConfidenceHalfWidth(model, statistics, p, static_cast<long double>(x));
        if (!halfWidth) Gap();
        return static_cast<long double>(y + side * *halfWidth);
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
    image.GraphFunction(band(1));
    image.PenColor = curveColor;
    image.PenWidth = curveWidth;
    canvas.SetPenStyle(pen.Style);
    canvas.SetBrushStyle(brushStyle);
  }
  image.GraphFunction([&](Real6 x) -> Real6 { return static_cast<long double>(value(x)); });
}

}  // namespace orvelle::fit
