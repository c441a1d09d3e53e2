#include "diagram/PaintRules.h"

#include <utility>

namespace orvelle::diagram {
namespace {

// Dash patterns of one-pixel pens, on and off lengths in pixels, as the platform draws them.
constexpr std::array<int, 2> kDash{18, 6};
constexpr std::array<int, 2> kDot{3, 3};
constexpr std::array<int, 4> kDashDot{9, 6, 3, 6};
constexpr std::array<int, 6> kDashDotDot{9, 3, 3, 3, 3, 3};

}  // namespace

std::span<const int> DashPattern(TPenStyle style) {
  switch (style) {
    case TPenStyle::psDash:
      return kDash;
    case TPenStyle::psDot:
      return kDot;
    case TPenStyle::psDashDot:
      return kDashDot;
    case TPenStyle::psDashDotDot:
      return kDashDotDot;
    default:
      return {};
  }
}

RectangleGeometry::RectangleGeometry(int x1, int y1, int x2, int y2, const CanvasPen& pen) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  Left = x1;
  Top = y1;
  Right = x2;
  Bottom = y2;
  Outlined = pen.Style != TPenStyle::psClear;
  // Without an outline the platform's rectangle is one pixel smaller each way.
  FillRight = Outlined ? x2 : x2 - 1;
  FillBottom = Outlined ? y2 : y2 - 1;
  const int r = x2 - 1, b = y2 - 1;
  Corners = {{{x1, y1}, {r, y1}, {r, b}, {x1, b}, {x1, y1}}};
}

}  // namespace orvelle::diagram
