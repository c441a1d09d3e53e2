/*
 * Forwards each operation to the target with its rows shifted by top_ and its columns unchanged.
 * PassSettings runs before each one, because another region may have changed the target's pen,
 * brush or font since; the settings stay on the target afterwards.
 */
#include "diagram/RegionCanvas.h"

namespace orvelle::diagram {

RegionCanvas::RegionCanvas(Canvas& target, int top, int height)
    : Canvas(target.Width(), height), target_(target), top_(top) {}

void RegionCanvas::PassSettings() {
  target_.SetPenColor(Pen().Color);
  target_.SetPenWidth(Pen().Width);
  target_.SetPenStyle(Pen().Style);
  target_.SetBrushColor(Brush().Color);
  target_.SetBrushStyle(Brush().Style);
  target_.SetFontName(Font().Name);
  target_.SetFontHeight(Font().Height);
  target_.SetFontCharset(Font().Charset);
  target_.SetFontColor(Font().Color);
}

void RegionCanvas::DoMoveTo(int x, int y) {
  PassSettings();
  target_.MoveTo(x, y + top_);
}

void RegionCanvas::DoLineTo(int x1, int y1, int x2, int y2) {
  PassSettings();
  // The line starts where the region's pen is; the target's may lie elsewhere after a text.
  target_.MoveTo(x1, y1 + top_);
  if (const std::optional<ExactLine>& exact = ExactHint()) {
    // The exact ends need the same shift as the pixel ends: with top_ 300, row 10 becomes 310 in
    // both.
    target_.HintExactLine({exact->X1, exact->Y1 + top_, exact->X2, exact->Y2 + top_});
  }
  target_.LineTo(x2, y2 + top_);
}

void RegionCanvas::DoRectangle(int x1, int y1, int x2, int y2) {
  PassSettings();
  target_.Rectangle(x1, y1 + top_, x2, y2 + top_);
}

void RegionCanvas::DoTextOut(int x, int y, const std::string& text) {
  PassSettings();
  target_.TextOut(x, y + top_, text);
}

}  // namespace orvelle::diagram
