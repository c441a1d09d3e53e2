#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/DataPoint.h"
#include "common/Real6.h"
#include "diagram/Canvas.h"
#include "diagram/CubicSpline.h"
#include "diagram/PointSource.h"

namespace orvelle::diagram {

// A short string of at most 10 characters; longer texts are cut to 10 when drawn.
using StringS = std::string;
inline constexpr std::size_t kStringSLength = 10;

// The curve of GraphFunction: a plain function of one real, argument and result as Real6.
using TGraphFunc = Real6 (*)(Real6);
// Any callable of the same shape, such as a fitted curve bound to its parameters.
using GraphCallable = std::function<Real6(Real6)>;

// A callable GraphFunction takes besides a TGraphFunc and a GraphCallable.
template <class F>
concept GraphCurve =
    std::invocable<F&, Real6> && !std::same_as<std::remove_cvref_t<F>, GraphCallable>;

// Receives the name of a saved picture file to print; throws std::runtime_error with the
// reason when it cannot be printed.
using PrintCommandFunc = std::function<void(const std::string& fileName)>;

// The two axes of the plot rectangle: the x axis runs along the bottom, the y axis up the left.
enum class AxisOrientation { Horizontal, Vertical };

// One tick of an axis as it is drawn: the world value (held as Real6), the pixel column (x axis)
// or row (y axis) it maps to, and the label text with any leading spaces it is drawn with.
struct AxisTick {
  Real6 Value;
  std::int32_t Pixel = 0;
  std::string Label;
};

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// The diagram's properties, in the order of their declaration. Each is a plain field: writing one
// draws nothing until the next operation reads it. A fresh object holds zero, false or empty in
// every field (BrushColor therefore clBlack).
struct TDiagramProperties {
  TColor XYPenColor = 0;     // axes and tick marks
  TColor PenColor = 0;       // the plots
  TColor BrushColor = 0;     // image background and the box behind every text
  TColor FontColor = 0;      // kept, read by no operation
  TColor SetkaColor = 0;     // grid lines
  TColor XYFontColor = 0;    // tick labels
  TColor NameFontColor = 0;  // axis names
  std::uint8_t XYPenWidth = 0;
  std::uint8_t PenWidth = 0;
  std::uint8_t XPoints = 0;     // tick intervals along x; 0: no x ticks, labels or grid
  std::uint8_t YPoints = 0;     // tick intervals along y; 0: no y ticks, labels or grid
  std::uint8_t XYFontSize = 0;  // label font height in pixels; also sets the margins
  std::uint8_t NameFontSize = 0;
  bool Setka = false;      // draw the grid lines
  bool GraphAxes = false;  // one-shot: the next plot operation draws the axes, then clears it
  StringS XName;           // at the right end of the x axis
  StringS YName;           // at the top of the y axis
  double XMin = 0;         // world x at the left edge of the plot rectangle
  double XMax = 0;
  double YMin = 0;  // world y at the bottom edge
  double YMax = 0;
  TPenStyle SetkaStyle = TPenStyle::psSolid;
};

// The stored property values of the main window's diagram (BrushColor is clBlack as stored; the
// program's session sets clWhite when it is created).
TDiagramProperties DiagramImage1Properties();
inline constexpr int kDiagramImage1Width = 447;
inline constexpr int kDiagramImage1Height = 311;

// An image that paints a two-dimensional diagram onto its canvas: background, frame, a y axis
// along the left and an x axis along the bottom edge of a plot rectangle, ticks, numeric labels,
// a grid, the axis names, and dots, polylines, function curves and cubic splines. Drawing is
// immediate; the canvas keeps only what was painted.
//
// Floating-point faults reach the caller as orvelle::FloatFault and end the operation, keeping
// what was drawn before: equal extents give "Floating point division by zero" before anything is
// drawn; a pixel coordinate outside the signed 32-bit range "Invalid floating point operation";
// a world value beyond the Real6 range "Floating point overflow".
class TDiagramImage : public TDiagramProperties {
 public:
  // Draws on `canvas`, which must outlive the image; its size is the image's size.
  explicit TDiagramImage(Canvas& canvas);

  Canvas& GetCanvas() { return canvas_; }
  const Canvas& GetCanvas() const { return canvas_; }
  int Width() const { return canvas_.Width(); }
  int Height() const { return canvas_.Height(); }
  // False until anything has been drawn (or a canvas setting used): no picture to save yet.
  bool HasPicture() const { return canvas_.HasPicture(); }

  // Replaces all properties at once, e.g. with DiagramImage1Properties().
  void SetProperties(const TDiagramProperties& properties);

  // Fills the whole image with BrushColor; the pen keeps its colour, width and style.
  void ClearDiagram();
  // Frames the whole image with a pen of Color and Width, painting the inside again with the
  // current brush. The pen keeps Color and Width afterwards.
  void Ramka(TColor Color, std::int32_t Width);
  // Font "Times New Roman", cell height 12, character set 204, colour TextColor; brush colour
  // BackColor.
  void SetFont(TColor BackColor, TColor TextColor);

  // The first step of every plot operation: recomputes PlotRect, MarginUnit and the scales from
  // XYFontSize, the image size and the extents; draws axes, ticks, labels, grid and names when
  // GraphAxes is set (clearing it); leaves the pen in PenColor and PenWidth.
  void PrepareDiagram();
  // The mapping of the last PrepareDiagram: round((x - XMin) * XScale + Left) and
  // round(Bottom - (y - YMin) * YScale), to nearest with halves to even. Throws FloatFault
  // (invalid operation) outside the signed 32-bit range.
  std::int32_t XToPixel(Real6 x) const;
  std::int32_t YToPixel(Real6 y) const;
  // True when the pixel lies in the plot rectangle of the last mapping, borders included.
  bool InPlotArea(std::int32_t X, std::int32_t Y) const;
  // Tick k, 0 <= k <= XPoints (or YPoints), of an axis in the last mapping: the value
  // (Max - Min) / intervals * k + Min, its pixel, and its label text (TickLabelText; a y label
  // shorter than 10 characters gets two spaces in front per missing character). Throws
  // FloatFault when the axis has no tick intervals or the step or the value lies beyond the
  // Real6 range.
  AxisTick Tick(AxisOrientation axis, int k) const;

  // A dot of PenWidth at each of the first N points that lies in the plot area.
  void GraphPlot(PointSource Points, std::int32_t N);
  // A polyline through the first N points in their order. A y above YMax counts as YMax + 10,
  // below YMin as YMin - 10, so the segments touching it are left out; x is not clamped.
  void PlotDiagram(PointSource Points, std::int32_t N);
  // The curve y = F(x) over XMin..XMax, one sample per pixel column (F is called b - a + 2 times
  // with a = round(XScale * XMin), b = round(XScale * XMax)). A segment is drawn only when both
  // ends lie in the plot area. A sample where F throws FloatFault, or whose pixel row lies beyond
  // the 32-bit range, leaves a gap like a value outside YMin..YMax.
  void GraphFunction(TGraphFunc F);
  void GraphFunction(const GraphCallable& F);
  // The same for a lambda or any other callable taking a Real6 and returning a real.
  template <GraphCurve Func>
  void GraphFunction(Func&& F) {
    GraphFunction(GraphCallable(std::forward<Func>(F)));
  }
  // The abscissas GraphFunction samples, in its order, with the mapping of the last
  // PrepareDiagram: for a caller that evaluates its curve at all of them at once. Throws
  // FloatFault where GraphFunction's stepping would.
  std::vector<Real6> GraphAbscissas() const;

  // The cubic spline through the first N points (x strictly increasing, 2 <= N <= 800), one
  // sample every Step pixels, the last at XMax. Throws std::out_of_range for N above 800.
  void PlotSpline(PointSource Points, std::int32_t N, Real6 Step);
  // The spline through the first N points at M equally spaced abscissas XMin + H * (i - 1),
  // H = (XMax - XMin) / M, M cut to 800. Throws std::out_of_range for N above 800.
  void PlotSplineX(PointSource Points, std::int32_t N, std::int32_t M);

  // Hands a saved picture file to PrintCommand. The diagram has no print command of its own (it
  // starts no process): without one given by the front end, such as SystemPrintCommand(),
  // nothing is printed. A print command that fails throws std::runtime_error with its message,
  // which passes through to the command that printed.
  void PrintDiagram(const std::string& FileName);
  PrintCommandFunc PrintCommand;

  // The drawing state of the last PrepareDiagram.
  const TRect& PlotRect() const { return plotRect_; }
  std::int32_t MarginUnit() const { return marginUnit_; }
  Real6 XScale() const { return xScale_; }
  Real6 YScale() const { return yScale_; }

  // The spline storage and the samples of the last PlotSplineX (entries 1..800).
  const CubicSpline& Spline() const { return spline_; }
  const std::array<DataPoint, kSplineCapacity + 1>& SplineSamples() const { return splineSamples_; }

 private:
  struct Pixel {
    std::int32_t X;
    std::int32_t Y;
  };
  // The plot rectangle in pixels, borders included.
  struct PixelBounds {
    std::int32_t Left, Right, Top, Bottom;
    bool Contains(std::int32_t X, std::int32_t Y) const {
      return Left <= X && X <= Right && Top <= Y && Y <= Bottom;
    }
  };
  // The plot rectangle of the last mapping.
  PixelBounds PlotPixelBounds() const;

  void DrawAxes();
  void DrawAxis(AxisOrientation axis, Pixel origin);
  std::int32_t AxisEnd(AxisOrientation axis) const;
  void UseGridPen();
  void UseAxisPen();
  // Draws the segment from p to q when both ends lie in the plot area; otherwise leaves it out
  // whole. A zero-length segment is a dot of the pen's width.
  void DrawSegmentInside(Pixel p, Pixel q, const ExactLine* exact = nullptr);
  // Where XToPixel and YToPixel map a point before rounding, in the precision they compute it.
  long double XPosition(Real6 x) const;
  long double YPosition(Real6 y) const;
  // The same as doubles: the exact ends a vector picture draws a curve's segments through.
  double ExactXPixel(Real6 x) const;
  double ExactYPixel(Real6 y) const;
  // Calls visit(u) at each abscissa GraphFunction samples, in order.
  template <class Visit>
  void ForEachAbscissa(Visit&& visit) const;
  void CopyToSpline(PointSource Points, std::int32_t N);

  Canvas& canvas_;
  TRect plotRect_;
  std::int32_t marginUnit_ = 0;
  // InPlotArea's bounds for DrawSegmentInside, mapped at its first segment after PrepareDiagram
  // rather than twice per segment: a curve has a segment per pixel column.
  std::optional<PixelBounds> segmentBounds_;
  Real6 xScale_;
  Real6 yScale_;
  CubicSpline spline_;
  std::array<DataPoint, kSplineCapacity + 1> splineSamples_{};
};

// The text of a tick label: "0" behind seven spaces for 0; for |v| > 999 or |v| < 0.01 the
// 10-character scientific form with 2 significant digits (" 1.0E+0003"); otherwise 4 decimals
// right-aligned in 8 characters or wider.
std::string TickLabelText(Real6 v);

}  // namespace orvelle::diagram
