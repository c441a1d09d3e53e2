#pragma once

#include <array>
#include <span>

#include "diagram/Canvas.h"

namespace orvelle::diagram {

// The rules both painting canvases (the raster image and the SVG picture) follow, so that they
// show the same picture; their text is PaintCanvasText's, beside CanvasQFont.

// The on and off lengths in pixels of a one-pixel pen's pattern, from the start of a line; empty
// for a solid pen. The patterns all repeat within kDashPeriod pixels.
std::span<const int> DashPattern(TPenStyle style);
inline constexpr int kDashPeriod = 24;

// Where a one-pixel pen's dash pattern stands: it runs on from one line to the next, so that a
// curve drawn as joined segments stays dashed, and starts afresh where the pen jumps.
class DashPhase {
 public:
  // For a MoveTo to (x, y) on canvas, before the canvas takes the new position: the pattern
  // starts afresh unless the pen is there already.
  void Move(const Canvas& canvas, int x, int y) {
    if (x != canvas.PenX() || y != canvas.PenY()) position_ = 0;
  }
  // An outline starts its pattern afresh.
  void Restart() { position_ = 0; }
  // Uses `steps` pattern pixels (steps >= 0); returns the position they start at.
  int Take(long long steps) {
    const int start = position_;
    position_ = static_cast<int>((start + steps) % kDashPeriod);
    return start;
  }

 private:
  int position_ = 0;  // pattern pixels used since it last restarted, modulo kDashPeriod
};

// Where a rectangle of the canvas paints, given its corners in any order: the brush fills
// columns Left..FillRight-1 by rows Top..FillBottom-1; the outline runs round the columns
// Left..Right-1 and rows Top..Bottom-1 through Corners.
struct RectangleGeometry {
  RectangleGeometry(int x1, int y1, int x2, int y2, const CanvasPen& pen);

  // Whether the brush paints anything.
  bool Filled(const CanvasBrush& brush) const {
    return brush.Style == TBrushStyle::bsSolid && FillRight > Left && FillBottom > Top;
  }
  // Whether the pen draws an outline round a rectangle that covers any pixel.
  bool HasOutline() const { return Outlined && Right != Left && Bottom != Top; }
  // A rectangle one pixel wide or high has no length along that axis: its outline is the whole
  // column or row.
  bool OutlineIsBand() const { return Right - 1 == Left || Bottom - 1 == Top; }

  int Left, Top, Right, Bottom;
  bool Outlined;
  int FillRight, FillBottom;
  // From the top-left corner clockwise back to it, through the last covered column and row.
  std::array<std::array<int, 2>, 5> Corners;
};

}  // namespace orvelle::diagram
