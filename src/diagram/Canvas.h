#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvelle::diagram {

// A colour as the platform value 0x00BBGGRR: red in the low byte, then green, then blue.
using TColor = std::uint32_t;

constexpr TColor RGBColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return TColor{red} | (TColor{green} << 8) | (TColor{blue} << 16);
}
constexpr std::uint8_t RedOf(TColor color) { return color & 0xff; }
constexpr std::uint8_t GreenOf(TColor color) { return (color >> 8) & 0xff; }
constexpr std::uint8_t BlueOf(TColor color) { return (color >> 16) & 0xff; }

inline constexpr TColor clBlack = RGBColor(0, 0, 0);
inline constexpr TColor clWhite = RGBColor(255, 255, 255);
inline constexpr TColor clRed = RGBColor(255, 0, 0);
inline constexpr TColor clBlue = RGBColor(0, 0, 255);
inline constexpr TColor clGreen = RGBColor(0, 128, 0);
inline constexpr TColor clMaroon = RGBColor(128, 0, 0);
inline constexpr TColor clSilver = RGBColor(192, 192, 192);

// Pen styles in the order of their codes 0 to 6.
enum class TPenStyle : std::uint8_t {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psClear,
  psInsideFrame
};

enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct CanvasPen {
  TColor Color = clBlack;
  int Width = 1;  // pixels; 0 and 1 both give a one-pixel line
  TPenStyle Style = TPenStyle::psSolid;
  bool operator==(const CanvasPen&) const = default;
};

struct CanvasBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  bool operator==(const CanvasBrush&) const = default;
};

inline constexpr int kDefaultCharset = 1;

struct CanvasFont {
  std::string Name = "Times New Roman";
  int Height = 0;  // character-cell height in pixels; 0 asks for the default height
  int Charset = kDefaultCharset;
  TColor Color = clBlack;
  bool operator==(const CanvasFont&) const = default;
};

// A line's ends before they were rounded to pixels, in pixel units (pixel k spans k to k + 1
// less its half: the pixel the raster paints is the nearest integer).
struct ExactLine {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool operator==(const ExactLine&) const = default;
};

// The drawing surface of the diagram: the pen, brush and font settings, a current position and
// four drawing operations with the meanings the diagram relies on. The settings live here; a
// concrete canvas only paints (or records) the operations through the protected hooks.
class Canvas {
 public:
  Canvas(int width, int height);
  virtual ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // False until the first use of any setting or operation: before that the image holds no
  // picture, and saving it writes nothing.
  bool HasPicture() const { return hasPicture_; }

  const CanvasPen& Pen() const { return pen_; }
  const CanvasBrush& Brush() const { return brush_; }
  const CanvasFont& Font() const { return font_; }
  int PenX() const { return penX_; }
  int PenY() const { return penY_; }

  void SetPenColor(TColor color);
  void SetPenWidth(int width);
  void SetPenStyle(TPenStyle style);
  void SetBrushColor(TColor color);
  void SetBrushStyle(TBrushStyle style);
  void SetFontName(const std::string& name);
  void SetFontHeight(int height);
  void SetFontCharset(int charset);
  void SetFontColor(TColor color);

  // Makes (x, y) the current position; a dotted pen's pattern starts afresh, unless (x, y) is
  // the current position already: a curve drawn as separate segments, each moving to where the
  // last one ended, stays dotted instead of restarting its pattern at every pixel step.
  void MoveTo(int x, int y);
  // Draws with the pen from the current position to (x, y), leaving out the end pixel, and makes
  // (x, y) current. A pen wider than one pixel has round ends, so a zero-length line is a dot of
  // the pen's width; with a one-pixel pen it paints nothing. While the brush is solid, the gaps
  // of dotted and dashed pens are painted in the brush colour.
  void LineTo(int x, int y);
  // Gives the next LineTo its exact ends: a vector picture draws it through them, so that a
  // curve drawn as joined segments is a smooth path; a raster paints its pixels as ever. Only
  // the next LineTo uses it.
  void HintExactLine(const ExactLine& line) { exactHint_ = line; }
  const std::optional<ExactLine>& ExactHint() const { return exactHint_; }
  // Outlines with the pen and fills the inside with the brush, covering columns x1 to x2 - 1 and
  // rows y1 to y2 - 1.
  void Rectangle(int x1, int y1, int x2, int y2);
  // Puts the top-left corner of the text's character cell at (x, y), in the font colour; with a
  // solid brush the box behind the characters (the text's width by the cell height) is filled
  // with the brush colour.
  void TextOut(int x, int y, const std::string& text);

 protected:
  // A fresh surface of another size: no picture yet, the settings and the position kept.
  void ChangeSize(int width, int height) {
    width_ = width;
    height_ = height;
    hasPicture_ = false;
  }
  virtual void DoMoveTo(int x, int y);
  virtual void DoLineTo(int x1, int y1, int x2, int y2) = 0;
  virtual void DoRectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void DoTextOut(int x, int y, const std::string& text) = 0;

 private:
  void Touch() { hasPicture_ = true; }

  int width_;
  int height_;
  bool hasPicture_ = false;
  CanvasPen pen_;
  CanvasBrush brush_;
  CanvasFont font_;
  int penX_ = 0;
  int penY_ = 0;
  std::optional<ExactLine> exactHint_;
};

}  // namespace orvelle::diagram
