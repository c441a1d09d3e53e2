/*
 * Maps world coordinates to pixels and readies the canvas for plotting. PrepareDiagram derives the
 * plot rectangle and both scales from the properties and the canvas size. The mapping methods
 * combine those stored results with the current XMin and YMin, so changing an extent without
 * another PrepareDiagram mixes an old scale with a new origin.
 */
#include "diagram/DiagramImage.h"

#include "diagram/FaultArithmetic.h"

namespace orvelle::diagram {

// The extents stay zero here; set them before PrepareDiagram, which divides by their differences.
TDiagramProperties DiagramImage1Properties() {
  TDiagramProperties p;
  p.XYPenColor = clBlack;
  p.XYPenWidth = 1;
  p.BrushColor = clBlack;
  p.PenColor = clBlack;
  p.SetkaColor = clSilver;
  p.SetkaStyle = TPenStyle::psDot;
  p.FontColor = clBlack;
  p.NameFontColor = clMaroon;
  p.XYFontColor = clBlack;
  p.PenWidth = 0;
  p.XYFontSize = 0;
  p.NameFontSize = 15;
  p.XName = "x";
  p.Setka = true;
  p.GraphAxes = true;
  p.YName = "F";
  p.XPoints = 5;
  p.YPoints = 5;
  return p;
}

TDiagramImage::TDiagramImage(Canvas& canvas) : canvas_(canvas) {}

void TDiagramImage::SetProperties(const TDiagramProperties& properties) {
  static_cast<TDiagramProperties&>(*this) = properties;
}

void TDiagramImage::ClearDiagram() {
  const TColor penColor = canvas_.Pen().Color;
  canvas_.SetBrushColor(BrushColor);
  // The outline takes the fill colour too, so no border shows.
  canvas_.SetPenColor(BrushColor);
  canvas_.SetBrushStyle(TBrushStyle::bsSolid);
  canvas_.Rectangle(0, 0, Width(), Height());
  canvas_.SetPenColor(penColor);
}

void TDiagramImage::Ramka(TColor Color, std::int32_t Width) {
  canvas_.SetPenColor(Color);
  canvas_.SetPenWidth(Width);
  // The parameter Width hides the method, hence this->.
  canvas_.Rectangle(0, 0, this->Width(), Height());
}

void TDiagramImage::SetFont(TColor BackColor, TColor TextColor) {
  canvas_.SetFontName("Times New Roman");
  canvas_.SetFontHeight(12);
  canvas_.SetFontCharset(204);
  canvas_.SetBrushColor(BackColor);
  canvas_.SetFontColor(TextColor);
}

void TDiagramImage::PrepareDiagram() {
  // The cached bounds belong to the previous mapping and would clip segments wrongly.
  segmentBounds_.reset();
  canvas_.SetBrushColor(BrushColor);
  const std::int32_t s = XYFontSize;
  // Integer halving: sizes 12 and 13 both give 30. With size 12 on a 447 by 311 canvas the
  // rectangle is 60, 12, 414, 284.
  marginUnit_ = 5 * (s / 2);
  plotRect_.Left = 2 * marginUnit_;
  plotRect_.Top = s;
  plotRect_.Right = Width() - marginUnit_ - marginUnit_ / 8;
  plotRect_.Bottom = Height() - 15 - s;
  // A fault here leaves GraphAxes set, so the axes are still due next time.
  xScale_ = Divide(plotRect_.Right - plotRect_.Left, static_cast<long double>(XMax) - XMin);
  yScale_ = Divide(plotRect_.Bottom - plotRect_.Top, static_cast<long double>(YMax) - YMin);
  if (GraphAxes) {
    GraphAxes = false;
    DrawAxes();
  }
  canvas_.SetPenWidth(PenWidth);
  canvas_.SetPenColor(PenColor);
}

long double TDiagramImage::XPosition(Real6 x) const {
  return (static_cast<long double>(x) - XMin) * xScale_ + plotRect_.Left;
}

long double TDiagramImage::YPosition(Real6 y) const {
  // Pixel rows grow downwards, so y is subtracted from Bottom.
  return plotRect_.Bottom - (static_cast<long double>(y) - YMin) * yScale_;
}

std::int32_t TDiagramImage::XToPixel(Real6 x) const { return RoundToInt32(XPosition(x)); }

std::int32_t TDiagramImage::YToPixel(Real6 y) const { return RoundToInt32(YPosition(y)); }

double TDiagramImage::ExactXPixel(Real6 x) const { return static_cast<double>(XPosition(x)); }

double TDiagramImage::ExactYPixel(Real6 y) const { return static_cast<double>(YPosition(y)); }

TDiagramImage::PixelBounds TDiagramImage::PlotPixelBounds() const {
  // Using the same rounding as the points keeps a point exactly on an extent inside.
  return {XToPixel(XMin), XToPixel(XMax), YToPixel(YMax), YToPixel(YMin)};
}

bool TDiagramImage::InPlotArea(std::int32_t X, std::int32_t Y) const {
  return PlotPixelBounds().Contains(X, Y);
}

void TDiagramImage::PrintDiagram(const std::string& FileName) {
  // Calling an empty std::function would throw std::bad_function_call.
  if (PrintCommand) PrintCommand(FileName);
}

}  // namespace orvelle::diagram
