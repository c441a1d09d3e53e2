/*
 * Holds the drawing state and hands each operation to a virtual hook that a concrete canvas fills
 * in. Every setter and drawing operation calls Touch first, so even setting an unchanged value
 * makes HasPicture true. MoveTo and LineTo update the position after their hook, so a hook still
 * sees the old one.
 */
#include "diagram/Canvas.h"

namespace orvelle::diagram {

Canvas::Canvas(int width, int height) : width_(width), height_(height) {}

Canvas::~Canvas() = default;

void Canvas::SetPenColor(TColor color) {
  Touch();
  pen_.Color = color;
}

void Canvas::SetPenWidth(int width) {
  Touch();
  pen_.Width = width;
}

void Canvas::SetPenStyle(TPenStyle style) {
  Touch();
  pen_.Style = style;
}

void Canvas::SetBrushColor(TColor color) {
  Touch();
  brush_.Color = color;
}

void Canvas::SetBrushStyle(TBrushStyle style) {
  Touch();
  brush_.Style = style;
}

void Canvas::SetFontName(const std::string& name) {
  Touch();
  font_.Name = name;
}

void Canvas::SetFontHeight(int height) {
  Touch();
  font_.Height = height;
}

void Canvas::SetFontCharset(int charset) {
  Touch();
  font_.Charset = charset;
}

void Canvas::SetFontColor(TColor color) {
  Touch();
  font_.Color = color;
}

void Canvas::MoveTo(int x, int y) {
  Touch();
  DoMoveTo(x, y);
  penX_ = x;
  penY_ = y;
}

// The hint is reset only after DoLineTo, which can therefore read it through ExactHint().
void Canvas::LineTo(int x, int y) {
  Touch();
  DoLineTo(penX_, penY_, x, y);
  exactHint_.reset();
  penX_ = x;
  penY_ = y;
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  Touch();
  DoRectangle(x1, y1, x2, y2);
}

void Canvas::TextOut(int x, int y, const std::string& text) {
  Touch();
  DoTextOut(x, y, text);
}

void Canvas::DoMoveTo(int, int) {}

}  // namespace orvelle::diagram
