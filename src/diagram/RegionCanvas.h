#pragma once

#include <string>

#include "diagram/Canvas.h"

namespace orvelle::diagram {

// A band of rows of another canvas as a canvas of its own: the rows top to top + height - 1, the
// target's whole width. Each operation is passed on with its rows moved down by top and this
// canvas's settings, so that two diagrams (a fit and its residuals) can share one picture.
class RegionCanvas : public Canvas {
 public:
  // `target` must outlive the region.
  RegionCanvas(Canvas& target, int top, int height);

 protected:
  void DoMoveTo(int x, int y) override;
  void DoLineTo(int x1, int y1, int x2, int y2) override;
  void DoRectangle(int x1, int y1, int x2, int y2) override;
  void DoTextOut(int x, int y, const std::string& text) override;

 private:
  // Gives the target this canvas's pen, brush and font.
  void PassSettings();

  Canvas& target_;
  int top_;
};

}  // namespace orvelle::diagram
