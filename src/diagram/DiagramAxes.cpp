#include <string>

#include "diagram/DiagramImage.h"
#include "diagram/FaultArithmetic.h"

namespace orvelle::diagram {
namespace {

// Axis lines and grid lines reach this far beyond the right end of the plot rectangle, and 4
// pixels above its top.
constexpr int kXAxisOvershoot = 25;
constexpr int kYAxisOvershoot = 4;
constexpr int kTickHalf = 3;
constexpr std::size_t kYLabelWidth = 10;

std::string ShortText(const StringS& text) { return text.substr(0, kStringSLength); }

// The tick value k steps above `start`, held as Real6 like every world value.
Real6 TickValue(Real6 step, int k, double start) {
  return static_cast<long double>(step) * k + start;
}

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
  const std::int32_t x0 = XToPixel(XMin);
  const std::int32_t y0 = YToPixel(YMin);
  canvas_.SetPenColor(XYPenColor);
  canvas_.SetPenWidth(XYPenWidth);
  SetFont(BrushColor, XYFontColor);
  canvas_.SetFontHeight(XYFontSize);
  DrawYAxis(x0, y0);
  DrawXAxis(x0, y0);

  SetFont(BrushColor, NameFontColor);
  canvas_.SetFontHeight(NameFontSize);
  canvas_.TextOut(x0 + 5, YToPixel(YMax), ShortText(YName));
  canvas_.TextOut(XToPixel(XMax) + 5, y0 - NameFontSize - NameFontSize / 4, ShortText(XName));
}

void TDiagramImage::DrawYAxis(std::int32_t x0, std::int32_t y0) {
  canvas_.MoveTo(x0, y0);
  canvas_.LineTo(x0, YToPixel(YMax) - kYAxisOvershoot);
  if (YPoints == 0) return;
  const Real6 step = Divide(static_cast<long double>(YMax) - YMin, YPoints);
  for (int k = 0; k <= YPoints; ++k) {
    const Real6 value = TickValue(step, k, YMin);
    const std::int32_t yk = YToPixel(value);
    canvas_.MoveTo(x0 - kTickHalf, yk);
    canvas_.LineTo(x0 + kTickHalf, yk);
    // The grid line of the next level goes before that level's tick and label.
    if (Setka && k < YPoints) {
      UseGridPen();
      const std::int32_t g = YToPixel(TickValue(step, k + 1, YMin));
      canvas_.MoveTo(x0 + kTickHalf, g);
      canvas_.LineTo(XToPixel(XMax) + kXAxisOvershoot, g);
      UseAxisPen();
    }
    std::string text = TickLabelText(value);
    // Two spaces per missing character stand in for the width of a digit.
    if (text.size() < kYLabelWidth) text.insert(0, 2 * (kYLabelWidth - text.size()), ' ');
    canvas_.TextOut(x0 - 2 * marginUnit_ + marginUnit_ / 8, yk - XYFontSize / 2, text);
  }
}

void TDiagramImage::DrawXAxis(std::int32_t x0, std::int32_t y0) {
  canvas_.MoveTo(x0, y0);
  canvas_.LineTo(XToPixel(XMax) + kXAxisOvershoot, y0);
  if (XPoints == 0) return;
  const Real6 step = Divide(static_cast<long double>(XMax) - XMin, XPoints);
  for (int k = 0; k <= XPoints; ++k) {
    const Real6 value = TickValue(step, k, XMin);
    const std::int32_t xk = XToPixel(value);
    canvas_.MoveTo(xk, y0 - kTickHalf);
    canvas_.LineTo(xk, y0 + kTickHalf);
    if (Setka && k < XPoints) {
      UseGridPen();
      const std::int32_t g = XToPixel(TickValue(step, k + 1, XMin));
      canvas_.MoveTo(g, y0 + kTickHalf);
      canvas_.LineTo(g, YToPixel(YMax) - kYAxisOvershoot);
      UseAxisPen();
    }
    canvas_.TextOut(xk - marginUnit_ + marginUnit_ / 4, y0 + 9, TickLabelText(value));
  }
}

}  // namespace orvelle::diagram
