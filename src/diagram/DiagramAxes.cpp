#include <optional>
#include <string>
#include <utility>

#include "diagram/DiagramImage.h"
#include "diagram/FaultArithmetic.h"

namespace orvelle::diagram {
namespace {

// Axis lines and grid lines reach this far beyond the right end of the plot rectangle, and 4
// pixels above its top.
constexpr int kXAxisOvershoot = 25;
constexpr int kYAxisOvershoot = 4;
constexpr int kTickHalf = 3;
constexpr int kXLabelGap = 9;
constexpr std::size_t kYLabelWidth = 10;

std::string ShortText(const StringS& text) { return text.substr(0, kStringSLength); }

}  // namespace

void TDiagramImage::UseGridPen() {
  canvas_.SetPenColor(SetkaColor);
  canvas_.SetPenStyle(SetkaStyle);
  canvas_.SetPenWidth(1);
}

void TDiagramImage::UseAxisPen() {
  canvas_.SetPenColor(XYPenColor);
  canvas_.SetPenWidth(XYPenWidth);
  canvas_.SetPenStyle(TPenStyle::psSolid);
}

void TDiagramImage::DrawAxes() {
  const Pixel origin{XToPixel(XMin), YToPixel(YMin)};
  canvas_.SetPenColor(XYPenColor);
  canvas_.SetPenWidth(XYPenWidth);
  SetFont(BrushColor, XYFontColor);
  canvas_.SetFontHeight(XYFontSize);
  DrawAxis(AxisOrientation::Vertical, origin);
  DrawAxis(AxisOrientation::Horizontal, origin);

  SetFont(BrushColor, NameFontColor);
  canvas_.SetFontHeight(NameFontSize);
  canvas_.TextOut(origin.X + 5, YToPixel(YMax), ShortText(YName));
  canvas_.TextOut(XToPixel(XMax) + 5, origin.Y - NameFontSize - NameFontSize / 4, ShortText(XName));
}

AxisTick TDiagramImage::Tick(AxisOrientation axis, int k) const {
  const bool horizontal = axis == AxisOrientation::Horizontal;
  const double min = horizontal ? XMin : YMin;
  const double max = horizontal ? XMax : YMax;
  const Real6 step = Divide(static_cast<long double>(max) - min, horizontal ? XPoints : YPoints);
  AxisTick tick;
  tick.Value = static_cast<long double>(step) * k + min;
  tick.Pixel = horizontal ? XToPixel(tick.Value) : YToPixel(tick.Value);
  tick.Label = TickLabelText(tick.Value);
  // Two spaces per missing character stand in for the width of a digit.
  if (!horizontal && tick.Label.size() < kYLabelWidth) {
    tick.Label.insert(0, 2 * (kYLabelWidth - tick.Label.size()), ' ');
  }
  return tick;
}

// The far end of an axis line; the grid lines of the other axis reach the same end.
std::int32_t TDiagramImage::AxisEnd(AxisOrientation axis) const {
  return axis == AxisOrientation::Horizontal ? XToPixel(XMax) + kXAxisOvershoot
                                             : YToPixel(YMax) - kYAxisOvershoot;
}

void TDiagramImage::DrawAxis(AxisOrientation axis, Pixel origin) {
  const bool horizontal = axis == AxisOrientation::Horizontal;
  const AxisOrientation crossAxis =
      horizontal ? AxisOrientation::Vertical : AxisOrientation::Horizontal;
  // A pixel given by its coordinate along this axis and across it.
  const auto at = [horizontal](std::int32_t along, std::int32_t across) {
    return horizontal ? Pixel{along, across} : Pixel{across, along};
  };
  const auto moveTo = [this](Pixel p) { canvas_.MoveTo(p.X, p.Y); };
  const auto lineTo = [this](Pixel p) { canvas_.LineTo(p.X, p.Y); };
  const std::int32_t base = horizontal ? origin.Y : origin.X;

  moveTo(origin);
  lineTo(at(AxisEnd(axis), base));
  const int intervals = horizontal ? XPoints : YPoints;
  if (intervals == 0) return;
  // The grid line of a level needs its tick before the tick's own turn comes; it is kept for it.
  std::optional<AxisTick> next;
  for (int k = 0; k <= intervals; ++k) {
    const AxisTick tick = next ? std::move(*next) : Tick(axis, k);
    next.reset();
    moveTo(at(tick.Pixel, base - kTickHalf));
    lineTo(at(tick.Pixel, base + kTickHalf));
    // The grid line of the next level goes before that level's tick and label.
    if (Setka && k < intervals) {
      UseGridPen();
      next = Tick(axis, k + 1);
      const std::int32_t grid = next->Pixel;
      moveTo(at(grid, base + kTickHalf));
      lineTo(at(grid, AxisEnd(crossAxis)));
      UseAxisPen();
    }
    const Pixel label =
        horizontal ? Pixel{tick.Pixel - marginUnit_ + marginUnit_ / 4, base + kXLabelGap}
                   : Pixel{base - 2 * marginUnit_ + marginUnit_ / 8, tick.Pixel - XYFontSize / 2};
    canvas_.TextOut(label.X, label.Y, tick.Label);
  }
}

}  // namespace orvelle::diagram
